// The catalogue as the game reads it: the shipped .mo files under assets/locale.
#include "platform/locale/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/ui/text.h"

namespace dg {
namespace {

class CatalogueTest : public ::testing::Test {
 protected:
  // The language in use is shared by the whole program, so each test puts English back for
  // whichever runs next.
  void TearDown() override { Catalogue::Use("en", DG_GAME_ASSETS); }
};

TEST_F(CatalogueTest, ASystemOrBrowserNameChoosesTheShippedLanguage) {
  struct Case {
    const char* name;
    const char* code;
  };
  // Covers the forms with an underscore, a hyphen and an encoding after the dot. Both zh-CN and
  // zh-TW arrive at the one Chinese catalogue, while "C", the empty name and languages without a
  // catalogue give English.
  for (const Case& c :
       {Case{"es_ES.UTF-8", "es"}, Case{"es-MX", "es"}, Case{"zh_CN.UTF-8", "zh-Hans"}, Case{"zh-TW", "zh-Hans"},
        Case{"zh-Hans", "zh-Hans"}, Case{"ar_EG.UTF-8", "ar"}, Case{"ar", "ar"}, Case{"en_GB.UTF-8", "en"},
        Case{"C", "en"}, Case{"C.UTF-8", "en"}, Case{"fr_FR.UTF-8", "en"}, Case{"", "en"}, Case{"de@euro", "en"}})
    EXPECT_STREQ(Catalogue::Match(c.name).code, c.code) << c.name;
  EXPECT_TRUE(Catalogue::Match("ar-SA").rightToLeft);
  EXPECT_FALSE(Catalogue::Match("zh-CN").rightToLeft);
}

TEST_F(CatalogueTest, EachLanguageReadsItsTranslationsAndEnglishItsWordedKeys) {
  Catalogue::Use("es", DG_GAME_ASSETS);
  EXPECT_EQ(Catalogue::Text("PLAY"), "JUGAR");
  // A status key is not fit to be shown as it stands, so English has words for it too, unlike
  // PLAY, which is its own English text.
  EXPECT_EQ(Catalogue::Text("Status:Connecting"), "Conectando…");
  Catalogue::Use("zh-Hans", DG_GAME_ASSETS);
  EXPECT_EQ(Catalogue::Text("SETTINGS"), "设置");
  Catalogue::Use("ar", DG_GAME_ASSETS);
  EXPECT_EQ(Catalogue::Text("SETTINGS"), "الإعدادات");
  EXPECT_TRUE(Catalogue::Shown().rightToLeft);
  // English: the status keys read as words, the rest as it stands.
  Catalogue::Use("en", DG_GAME_ASSETS);
  EXPECT_EQ(Catalogue::Text("Status:Connecting"), "Connecting…");
  EXPECT_EQ(Catalogue::Text("PLAY"), "PLAY");
  // A text the catalogue does not have is shown in English.
  Catalogue::Use("es", DG_GAME_ASSETS);
  EXPECT_EQ(Catalogue::Text("A text no catalogue has"), "A text no catalogue has");
}

TEST_F(CatalogueTest, PluralsFollowEachLanguagesRule) {
  // TrN only chooses the form: {0} and {1} come back unfilled. The English pair is both what the
  // translation is looked up by and what is shown when there is none.
  const char* one = "Your tree earned {0} diamond in {1}";
  const char* other = "Your tree earned {0} diamonds in {1}";
  Catalogue::Use("en", DG_GAME_ASSETS);
  EXPECT_EQ(TrN(one, other, 1), one);
  EXPECT_EQ(TrN(one, other, 2), other);
  Catalogue::Use("es", DG_GAME_ASSETS);
  EXPECT_EQ(TrN(one, other, 1), "Tu árbol ganó {0} diamante en {1}");
  EXPECT_EQ(TrN(one, other, 5), "Tu árbol ganó {0} diamantes en {1}");
  Catalogue::Use("zh-Hans", DG_GAME_ASSETS);
  // Chinese has a single form, so every count gives the same text.
  EXPECT_EQ(TrN(one, other, 1), TrN(one, other, 7));
  // Arabic has six forms: one, two, a few (3-10), many (11-99) and the rest.
  Catalogue::Use("ar", DG_GAME_ASSETS);
  // The forms for one and two put the number into words and so have no {0}. Larger counts go by
  // their last two digits: 103 leaves 3 and takes the same form as 3, while 11 takes the next one.
  EXPECT_EQ(TrN(one, other, 1), "ربحت شجرتك ماسة واحدة خلال {1}");
  EXPECT_EQ(TrN(one, other, 2), "ربحت شجرتك ماستين خلال {1}");
  EXPECT_EQ(TrN(one, other, 3), "ربحت شجرتك {0} ماسات خلال {1}");
  EXPECT_EQ(TrN(one, other, 103), "ربحت شجرتك {0} ماسات خلال {1}");
  EXPECT_EQ(TrN(one, other, 11), "ربحت شجرتك {0} ماسة خلال {1}");
}

TEST_F(CatalogueTest, AMissingCatalogueOrUnknownLanguageLeavesEnglish) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "dg-catalogue-test-empty";
  std::filesystem::create_directories(empty);
  // The folder exists but holds no catalogue. Spanish still counts as the language shown, and only
  // the lookups fall back: 3 takes the English plural.
  Catalogue::Use("es", empty.string());
  EXPECT_STREQ(Catalogue::Shown().code, "es");
  EXPECT_EQ(Catalogue::Text("PLAY"), "PLAY");
  EXPECT_EQ(TrN("{0} diamond", "{0} diamonds", 3), "{0} diamonds");
  // An unknown code, by contrast, changes the language itself to English, even with the catalogues
  // in place.
  Catalogue::Use("xx", DG_GAME_ASSETS);
  EXPECT_STREQ(Catalogue::Shown().code, "en");
}

TEST_F(CatalogueTest, PlaceholdersAreFilledWhereverTheTranslationPutsThem) {
  // The number picks the value, so a translation may reorder or repeat them. With a single value
  // given, {2} is out of range and is left alone.
  EXPECT_EQ(Fill("{1} in {0}", {"a", "b"}), "b in a");
  EXPECT_EQ(Fill("LEVEL {0}", {"12"}), "LEVEL 12");
  EXPECT_EQ(Fill("{0}{0}", {"x"}), "xx");
  // What is not a placeholder of the values stays as written.
  EXPECT_EQ(Fill("{2} {} {x} {0", {"a"}), "{2} {} {x} {0");
  EXPECT_EQ(Fill("", {"a"}), "");
}

TEST_F(CatalogueTest, ATemplatesTextFollowsTheLanguageAndTheCodesTextStaysAsSet) {
  Text label;
  // Both labels get the same word, so only the way it was set explains the difference: a wording
  // is looked up in the current language, a text is shown as given.
  label.SetWording("SETTINGS");
  Text set;
  set.SetText("SETTINGS");
  Catalogue::Use("es", DG_GAME_ASSETS);
  EXPECT_EQ(label.ShownText(), "AJUSTES");
  EXPECT_EQ(label.PlainText(), "AJUSTES");
  EXPECT_EQ(label.text(), "SETTINGS");  // the wording is kept: it follows the next change
  EXPECT_EQ(set.ShownText(), "SETTINGS");
  Catalogue::Use("zh-Hans", DG_GAME_ASSETS);
  EXPECT_EQ(label.ShownText(), "设置");
  // Setting a text replaces the wording, so the label stops showing the translation.
  label.SetText("typed by the code");
  EXPECT_EQ(label.ShownText(), "typed by the code");
}

}  // namespace
}  // namespace dg
