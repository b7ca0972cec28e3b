/*
 * Mirrors the ad network's current screen into scene objects. Each frame Update advances the
 * network's clock, then Sync compares the reported screen with the overlays held in object
 * references and creates, updates or destroys them to match. Clicks travel the other way: a button
 * calls the network, and its overlay changes only when a later Sync sees a different screen. A
 * null `network_` ends the updates, the frame-keeping routine and the effect of clicks.
 */
#include "platform/ads/simulated_ad_view.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

namespace dg {

namespace {

constexpr const char* kVideoTemplate = "Prefabs/Ads/RewardedVideo";
constexpr const char* kInterstitialTemplate = "Prefabs/Ads/Interstitial";
constexpr const char* kNativeTemplate = "Prefabs/Ads/Native";
constexpr const char* kBannerTemplate = "Prefabs/Ads/Banner";
constexpr const char* kConsentTemplate = "Prefabs/Ads/Consent";

// The native layout is written for a 1080-pixel-wide screen.
constexpr float kNativeDesignWidth = 1080.0f;

// "#rrggbb" or "#aarrggbb", as the SDK's layouts write colours.
Color ParseLayoutColor(const std::string& text) {
  // Malformed text gives opaque white instead of an error. "#80ff0000" has nine characters, so its
  // top byte 0x80 becomes alpha 128/255, about 0.5, and the rest is pure red; with seven
  // characters alpha stays 1.
  if (text.size() != 7 && text.size() != 9) return Color::White();
  if (text[0] != '#') return Color::White();
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
  // strtoul stops at the first character that is not a hex digit, so an end before the terminator
  // means a bad digit.
  if (!end || *end != '\0') return Color::White();
  float a = 1;
  if (text.size() == 9) {
    a = ((v >> 24) & 0xFF) / 255.0f;
    v &= 0xFFFFFF;
  }
  return Color{((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, a};
}

}  // namespace

void SimulatedAdView::Update() {
  if (!network_) return;
  // The clock moves before Sync, so what this step changes is drawn in the same frame. New events
  // restart the settle count at 2.
  if (network_->AdvanceTime(world().deltaTime()) > 0) settleFrames_ = 2;
  Sync(network_->screen());
  // A non-zero id means a routine is already waiting, so at most one is started at a time.
  if (!keepRunning_ && (settleFrames_ > 0 || network_->Busy())) keepRunning_ = StartRoutine(KeepFramesRunning());
}

Routine SimulatedAdView::KeepFramesRunning() {
  // A waiting routine keeps the window's frame loop from sleeping while loads and videos
  // count down, and for a couple of frames after events, whose work runs on later frames.
  while (network_ && (network_->Busy() || settleFrames_ > 0)) {
    // With the count at 2 and nothing loading, the loop waits two frames and ends; events in
    // between set it back to 2 and prolong it.
    if (settleFrames_ > 0) --settleFrames_;
    co_await NextFrame{};
  }
  // Clearing the id lets Update start a new routine the next time there is work.
  keepRunning_ = 0;
}

void SimulatedAdView::OnDestroy() {
  // The network is told first, then the pointer is cleared so that later clicks find null and do
  // nothing.
  if (network_) network_->ViewGone(this);
  network_ = nullptr;
}

void SimulatedAdView::Sync(const SimulatedAdScreen& screen) {
  SyncFullScreen(screen);
  SyncBanner(screen);
  SyncConsent(screen);
  const bool showing = fullScreen_ || banner_ || consent_;
  // Repeated each frame while something shows, so root objects added meanwhile do not stay above
  // the ads. Under a parent the order is left alone.
  if (showing && !gameObject().parent()) gameObject().SetAsLastSibling();
}

GameObject* SimulatedAdView::Make(const char* path) {
  GameObject* o = world().resources().Instantiate(path, &gameObject());
  // The sync methods try again every frame while an overlay is missing, so without this flag the
  // error would be logged each frame. One flag covers all templates.
  if (!o && !missingLogged_) {
    missingLogged_ = true;
    log::Error(std::string("simulated ad network: the template \"") + path +
               "\" is missing; ads still run but are not drawn");
  }
  return o;
}

void SimulatedAdView::Wire(GameObject* root, const char* child, std::function<void()> onClick) {
  GameObject* o = root->Find(child);
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  if (!b) {
    log::Error(std::string("simulated ad network: \"") + root->name() + "/" + child + "\" has no Button");
    return;
  }
  b->AddListener(std::move(onClick));
}

void SimulatedAdView::SyncFullScreen(const SimulatedAdScreen& screen) {
  using Kind = SimulatedAdScreen::FullScreen;
  // A change of kind removes the old overlay first; the code below can then build the new one in
  // the same call.
  if (fullScreen_ && fullScreenKind_ != screen.fullScreen) {
    world().Destroy(fullScreen_.get());
    fullScreen_ = ObjectRef();
  }
  fullScreenKind_ = screen.fullScreen;
  if (screen.fullScreen == Kind::None) return;
  if (!fullScreen_) {
    const char* path = screen.fullScreen == Kind::RewardedVideo  ? kVideoTemplate
                       : screen.fullScreen == Kind::Interstitial ? kInterstitialTemplate
                                                                 : kNativeTemplate;
    GameObject* o = Make(path);
    if (!o) return;
    fullScreen_ = ObjectRef(o);
    // The close button belongs to the network, whose lifetime the view tracks.
    Wire(o, "Close", [this] {
      if (network_) network_->CloseFullScreen();
    });
    if (screen.fullScreen == Kind::Native && screen.nativeLayout) BuildNativeCard(o, *screen.nativeLayout);
    if (screen.fullScreen == Kind::RewardedVideo) {
      // Found once here: the video updates them every frame it plays.
      countdown_ = ObjectRef(o->Find("Countdown"));
      progressFill_ = ObjectRef(o->Find("Progress/Fill"));
    }
  }
  if (screen.fullScreen == Kind::RewardedVideo) {
    if (GameObject* c = countdown_.get())
      if (auto* t = c->GetComponent<Text>())
        t->SetText(std::to_string(static_cast<int>(std::ceil(screen.secondsLeft - 1e-6))));
    // The bar fills from the left as the video plays.
    if (GameObject* bar = progressFill_.get())
      if (auto* img = bar->GetComponent<Image>())
        img->SetFillAmount(screen.videoLength > 0 ? static_cast<float>(1.0 - screen.secondsLeft / screen.videoLength)
                                                  : 1.0f);
  }
}

void SimulatedAdView::BuildNativeCard(GameObject* overlay, const NativeLayout& layout) {
  // On a canvas 720 units wide the scale is 2/3, so a layout x of 300 lands at 200. Heights use
  // the same factor, which keeps proportions.
  const float scale = world().CanvasSize().x / kNativeDesignWidth;
  auto place = [scale](GameObject* o, const NativeElement& e) {
    RectTransform& t = o->transform();
    // Anchor and pivot sit at the parent's top-left corner. Layout y grows downwards and canvas y
    // upwards, hence the minus sign below.
    t.anchorMin = t.anchorMax = {0, 1};
    t.pivot = {0, 1};
    t.anchoredPosition = {e.x * scale, -e.y * scale};
    t.sizeDelta = {e.width * scale, e.height * scale};
  };
  GameObject* card = world().CreateObject("Card", overlay);
  place(card, layout.container);
  card->AddComponent<Image>()->color = ParseLayoutColor(layout.container.backgroundColor);
  struct Part {
    const char* name;
    const NativeElement* element;
    const char* label;
  };
  const Part parts[] = {
      {"AdLogo", &layout.adLogo, "Ad"},
      {"AppIcon", &layout.appIcon, "Icon"},
      {"MainImage", &layout.mainImage, "Image"},
      {"Title", &layout.title, "Sample App"},
      {"Description", &layout.description, "A simulated native ad."},
      {"CallToAction", &layout.callToAction, "Install"},
  };
  for (const Part& p : parts) {
    GameObject* o = world().CreateObject(p.name, card);
    // The parts are children of the card, so their positions count from its corner, not the
    // screen's.
    place(o, *p.element);
    o->AddComponent<Image>()->color = ParseLayoutColor(p.element->backgroundColor);
    GameObject* label = world().CreateObject("Text", o);
    // Anchors on opposite corners with a zero size delta stretch the label over its whole part.
    label->transform().anchorMin = {0, 0};
    label->transform().anchorMax = {1, 1};
    label->transform().sizeDelta = {0, 0};
    auto* text = label->AddComponent<Text>();
    text->SetText(p.label);
    text->color = ParseLayoutColor(p.element->textColor);
    // The layout's text sizes are for a phone's density; at least legible on the canvas.
    text->fontSize = std::max(12, static_cast<int>(std::lround(p.element->textSize * 1.2)));
  }
  // The close button stays on top of the card.
  if (GameObject* close = overlay->Find("Close")) close->SetAsLastSibling();
}

void SimulatedAdView::SyncBanner(const SimulatedAdScreen& screen) {
  if (!screen.bannerShown) {
    if (banner_) world().Destroy(banner_.get());
    banner_ = ObjectRef();
    return;
  }
  if (!banner_) {
    GameObject* o = Make(kBannerTemplate);
    if (!o) return;
    banner_ = ObjectRef(o);
    Wire(o, "Ad", [this] {
      if (network_) network_->ClickAd();
    });
  }
  // Set on every sync, so a banner that moves between top and bottom keeps its object. For the
  // top, y is 1: anchors and pivot both lie on the upper edge and the strip hangs inside the
  // screen.
  RectTransform& t = banner_->transform();
  const float y = screen.bannerPosition == BannerPosition::Top ? 1.0f : 0.0f;
  t.anchorMin = {0, y};
  t.anchorMax = {1, y};
  t.pivot = {0.5f, y};
  t.anchoredPosition = {0, 0};
}

void SimulatedAdView::SyncConsent(const SimulatedAdScreen& screen) {
  if (!screen.consentDialog) {
    if (consent_) world().Destroy(consent_.get());
    consent_ = ObjectRef();
    return;
  }
  // The dialog has nothing to update once built. An answer only informs the network; the dialog
  // goes when `consentDialog` turns false.
  if (consent_) return;
  GameObject* o = Make(kConsentTemplate);
  if (!o) return;
  consent_ = ObjectRef(o);
  Wire(o, "Card/Agree", [this] {
    if (network_) network_->AnswerConsent(true);
  });
  Wire(o, "Card/Decline", [this] {
    if (network_) network_->AnswerConsent(false);
  });
}

}  // namespace dg
