// JavaScript the page's program links with. SDL's browser audio calls two of emscripten's
// runtime helpers by name, which the linker keeps only when something depends on them.
mergeInto(LibraryManager.library, {
  dg_web_keep_runtime__deps: ["$autoResumeAudioContext", "$dynCall"],
  dg_web_keep_runtime: function () {},
});
