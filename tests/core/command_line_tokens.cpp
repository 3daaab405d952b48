// The command line's window-free rules: cutting the line into tokens, decoding one option into
// its effect and storing it into plain fields, and the rule that a fit flag clears the zoom.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command_line.h"

namespace {

struct Tokens {
    std::vector<std::string> tokens;
    std::vector<bool> cut;
};

Tokens tokenize(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    Tokens result;
    char* cursor = text.data();
    char token[kPathSize];
    bool cut = false;
    while (nextToken(cursor, token, &cut)) {
        result.tokens.push_back(token);
        result.cut.push_back(cut);
        if (result.tokens.size() > 100) break;  // a tokenizer that never ends fails below, not here
    }
    return result;
}

struct TokenCase {
    const char* line;
    std::vector<std::string> expected;
};

TEST(CommandLineTokens, OptionsEndAtASpaceAndAnythingElseIsTheRestOfTheLine) {
    const TokenCase cases[] = {
        {"-slide -t2000 C:\\My Pictures\\Summer 2024",
         {"-slide", "-t2000", "C:\\My Pictures\\Summer 2024"}},
        // A folder followed by an option: all of it is the path.
        {"C:\\pics -fullscreen", {"C:\\pics -fullscreen"}},
        // Quotes are not special here; trailing spaces stay with the path.
        {"\"C:\\My Pictures\"  ", {"\"C:\\My Pictures\"  "}},
        {"-noslide \"C:\\a b\\c.jpg\" -slide", {"-noslide", "\"C:\\a b\\c.jpg\" -slide"}},
        // Runs of spaces are skipped; a last option without a space after it ends the line.
        {"   -slide    -countdown", {"-slide", "-countdown"}},
        {"-slide ", {"-slide"}},
        // Only the space character separates: a tab belongs to the token.
        {"-slide\t-noslide", {"-slide\t-noslide"}},
        {"-", {"-"}},
        {"- -", {"-", "-"}},
        {"", {}},
        {"     ", {}},
        {"x", {"x"}},
    };
    for (const TokenCase& c : cases) {
        Tokens got = tokenize(c.line);
        EXPECT_EQ(got.tokens, c.expected) << "line: [" << c.line << "]";
    }
}

TEST(CommandLineTokens, CutsInPlaceAndLeavesTheCursorAfterTheSpace) {
    char text[] = "-a -b rest of it";
    char* cursor = text;
    char token[kPathSize];
    ASSERT_TRUE(nextToken(cursor, token));
    EXPECT_STREQ(token, "-a");
    EXPECT_EQ(text[2], '\0');          // the space became the terminator
    EXPECT_EQ(cursor, text + 3);
    ASSERT_TRUE(nextToken(cursor, token));
    EXPECT_STREQ(token, "-b");
    ASSERT_TRUE(nextToken(cursor, token));
    EXPECT_STREQ(token, "rest of it");
    EXPECT_EQ(*cursor, '\0');          // the text is used up
    EXPECT_FALSE(nextToken(cursor, token));
    EXPECT_FALSE(nextToken(cursor, token));  // and stays used up
}

TEST(CommandLineTokens, ALongTokenIsCutTo259CharactersAndSaysSo) {
    std::string longPath = "C:\\" + std::string(400, 'p');
    std::string longOption = "-t" + std::string(300, '1');
    Tokens got = tokenize(longOption + " " + longPath);
    ASSERT_EQ(got.tokens.size(), 2u);
    EXPECT_EQ(got.tokens[0], longOption.substr(0, 259));
    EXPECT_EQ(got.tokens[1], longPath.substr(0, 259));
    EXPECT_TRUE(got.cut[0]);
    EXPECT_TRUE(got.cut[1]);

    std::string exact = "C:\\" + std::string(256, 'q');  // 259 characters: fits
    Tokens fits = tokenize(exact);
    ASSERT_EQ(fits.tokens.size(), 1u);
    EXPECT_EQ(fits.tokens[0], exact);
    EXPECT_FALSE(fits.cut[0]);
}

// ---- Options ---------------------------------------------------------------------------------

// Every field's value, in the order of OptionField, for comparing two sets of fields.
std::vector<int64_t> valuesOf(OptionFields& f) {
    std::vector<int64_t> values;
    for (int32_t i = static_cast<int32_t>(OptionField::slide); i <= static_cast<int32_t>(OptionField::zoom); ++i)
        command_line_detail::withField(f, static_cast<OptionField>(i),
                                       [&](auto& v) { values.push_back(static_cast<int64_t>(v)); });
    return values;
}

OptionFields applyLine(OptionFields fields, const std::vector<const char*>& options) {
    for (const char* option : options) {
        applyFieldEffect(fields, decodeOption(option));
        clearZoomUnderFitFlags(fields);
    }
    return fields;
}

struct SwitchPair {
    const char* on;
    const char* off;
    uint8_t OptionFields::*field;
};

TEST(CommandLineOptions, EverySwitchPairSetsAndClearsItsOwnField) {
    const SwitchPair pairs[] = {
        {"-slide", "-noslide", &OptionFields::slide},
        {"-countdown", "-nocountdown", &OptionFields::countdown},
        {"-ontop", "-notop", &OptionFields::ontop},
        {"-loopshuffle", "-noloopshuffle", &OptionFields::loopshuffle},
        {"-autoscroll", "-noautoscroll", &OptionFields::autoscroll},
        {"-subfolders", "-nosubfolders", &OptionFields::subfolders},
        {"-hidden", "-nohidden", &OptionFields::hidden},
        {"-peek", "-nopeek", &OptionFields::peek},
        {"-peekrewind", "-nopeekrewind", &OptionFields::peekrewind},
        {"-markexit", "-nomarkexit", &OptionFields::markexit},
        {"-bmp", "-nobmp", &OptionFields::bmp},
        {"-emf", "-noemf", &OptionFields::emf},
        {"-gif", "-nogif", &OptionFields::gif},
        {"-ico", "-noico", &OptionFields::ico},
        {"-jpg", "-nojpg", &OptionFields::jpg},
        {"-png", "-nopng", &OptionFields::png},
        {"-tif", "-notif", &OptionFields::tif},
        {"-wrap", "-nowrap", &OptionFields::wrap},
        {"-crop", "-nocrop", &OptionFields::crop},
        {"-squeeze", "-nosqueeze", &OptionFields::squeeze},
        {"-shrink", "-noshrink", &OptionFields::shrink},
        {"-stretch", "-nostretch", &OptionFields::stretch},
        {"-aspect", "-noaspect", &OptionFields::rotateaspect},
        {"-collage", "-nocollage", &OptionFields::collage},
        {"-collagewipe", "-nocollagewipe", &OptionFields::collagewipe},
        {"-transitions", "-notransitions", &OptionFields::transitions},
        {"-overlap", "-nooverlap", &OptionFields::overlap},
        {"-blend", "-noblend", &OptionFields::blend},
        {"-title", "-notitle", &OptionFields::title},
        {"-fullname", "-shortname", &OptionFields::fullname},
        {"-statusbar", "-nostatusbar", &OptionFields::statusbar},
        {"-trayicon", "-taskbar", &OptionFields::trayicon},
        {"-decor", "-nodecor", &OptionFields::decorate},
        {"-autocenter", "-noautocenter", &OptionFields::autocenter},
        {"-roam", "-noroam", &OptionFields::roamwindow},
        {"-draggable", "-nodraggable", &OptionFields::draggable},
        {"-showhide", "-noshowhide", &OptionFields::showhide},
        {"-screenname", "-noscreenname", &OptionFields::fullscreenname},
        {"-screencursor", "-noscreencursor", &OptionFields::fullscreencursor},
        {"-archive", "-noarchive", &OptionFields::archiving},
        {"-arclog", "-noarclog", &OptionFields::archivelog},
        {"-single", "-nosingle", &OptionFields::singleInstance},
        {"-save", "-nosave", &OptionFields::savesettings},
    };
    for (const SwitchPair& pair : pairs) {
        OptionFields before;
        OptionFields on = applyLine(before, {pair.on});
        EXPECT_EQ(on.*pair.field, 1) << pair.on;
        // Nothing else moved (the two centring switches clear each other, checked apart).
        OptionFields expected = before;
        expected.*pair.field = 1;
        on.roamwindow = expected.roamwindow;
        on.autocenter = expected.autocenter;
        EXPECT_EQ(valuesOf(on), valuesOf(expected)) << pair.on << " changed another field";

        OptionFields allOn = before;
        allOn.*pair.field = 1;
        OptionFields off = applyLine(allOn, {pair.off});
        EXPECT_EQ(off.*pair.field, 0) << pair.off;
    }
}

TEST(CommandLineOptions, OneSidedSwitches) {
    OptionFields f;
    f.logErrors = 1;
    f = applyLine(f, {"-disable", "-showerrors", "-nologerrors"});
    EXPECT_EQ(f.disabled, 1);
    EXPECT_EQ(f.showErrors, 1);
    EXPECT_EQ(f.logErrors, 0);
    // Their opposites do not exist.
    EXPECT_EQ(decodeOption("-nodisable").action, OptionAction::None);
    EXPECT_EQ(decodeOption("-logerrors").action, OptionAction::None);
    EXPECT_EQ(decodeOption("-noshowerrors").action, OptionAction::None);
}

struct ValueCase {
    const char* option;
    int32_t OptionFields::*field;
    int32_t value;
};

TEST(CommandLineOptions, ValueOptionsStoreTheirValue) {
    const ValueCase cases[] = {
        {"-sortforward", &OptionFields::sort, 0}, {"-sortreverse", &OptionFields::sort, 1},
        {"-sortrandom", &OptionFields::sort, 2},
        {"-sortname", &OptionFields::sortby, 0}, {"-sortcreated", &OptionFields::sortby, 1},
        {"-sortmodified", &OptionFields::sortby, 2}, {"-sortaccessed", &OptionFields::sortby, 3},
        {"-normal", &OptionFields::layer, 0}, {"-fullscreen", &OptionFields::layer, 1},
        {"-wallpaper", &OptionFields::layer, 2},
        {"-loop", &OptionFields::loop, 0}, {"-loopause", &OptionFields::loop, 1},
        {"-loopexit", &OptionFields::loop, 2},
        {"-rotateleft", &OptionFields::rotation, 270}, {"-rotateright", &OptionFields::rotation, 90},
        {"-norotate", &OptionFields::rotation, 0},
        {"-centered", &OptionFields::layout, 0}, {"-topleft", &OptionFields::layout, 1},
        {"-topright", &OptionFields::layout, 2}, {"-bottomleft", &OptionFields::layout, 3},
        {"-bottomright", &OptionFields::layout, 4},
        {"-screencenter", &OptionFields::fullscreenlayout, 0},
        {"-screenroam", &OptionFields::fullscreenlayout, 5},
    };
    for (const ValueCase& c : cases) {
        OptionFields f;
        f.*c.field = 77;  // so that a stored 0 shows
        f = applyLine(f, {c.option});
        EXPECT_EQ(f.*c.field, c.value) << c.option;
    }
}

TEST(CommandLineOptions, NamesAreExactAndCaseSensitive) {
    for (const char* token : {"-Slide", "-SLIDE", "-slide2", "-slid", "slide", "--slide", "-fullscreen "}) {
        OptionEffect e = decodeOption(token);
        EXPECT_EQ(e.action, OptionAction::None) << token;
        OptionFields f;
        f.slide = 0;
        EXPECT_FALSE(applyFieldEffect(f, e)) << token;
        EXPECT_EQ(f.slide, 0) << token;
    }
    // Names starting with h, t, a or z are names first, never numbers.
    EXPECT_EQ(decodeOption("-hidden").field, OptionField::hidden);
    EXPECT_EQ(decodeOption("-title").field, OptionField::title);
    EXPECT_EQ(decodeOption("-transitions").field, OptionField::transitions);
    EXPECT_EQ(decodeOption("-taskbar").field, OptionField::trayicon);
    EXPECT_EQ(decodeOption("-autocenter").field, OptionField::autocenter);
    EXPECT_EQ(decodeOption("-aspect").field, OptionField::rotateaspect);
    EXPECT_EQ(decodeOption("-archive").field, OptionField::archiving);
    EXPECT_EQ(decodeOption("-tilewall").action, OptionAction::WallpaperStyle);
    EXPECT_EQ(decodeOption("-topleft").field, OptionField::layout);
}

struct NumberCase {
    const char* token;
    OptionAction action;
    OptionField field;
    int32_t value;
};

TEST(CommandLineOptions, NumericOptionsBySecondCharacter) {
    const NumberCase cases[] = {
        {"-t3000", OptionAction::SetNumber, OptionField::timer, 3000},
        {"-z150", OptionAction::SetNumber, OptionField::zoom, 150},
        {"-a200", OptionAction::SetNumber, OptionField::opacity, 200},
        {"-h10", OptionAction::SetNumber, OptionField::hop, 10},
        // No range checks.
        {"-t0", OptionAction::SetNumber, OptionField::timer, 0},
        {"-a999", OptionAction::SetNumber, OptionField::opacity, 999},
        {"-h-5", OptionAction::SetNumber, OptionField::hop, -5},
        {"-t+7", OptionAction::SetNumber, OptionField::timer, 7},
        // Digits up to the first non-digit; 0 when there are none.
        {"-t12abc", OptionAction::SetNumber, OptionField::timer, 12},
        {"-tx", OptionAction::SetNumber, OptionField::timer, 0},
        {"-hop", OptionAction::SetNumber, OptionField::hop, 0},
        {"-t-", OptionAction::SetNumber, OptionField::timer, 0},
        {"-zoom", OptionAction::SetNumber, OptionField::zoom, 0},
        // Two characters are not enough, and other letters select nothing.
        {"-h", OptionAction::None, OptionField::None, 0},
        {"-t", OptionAction::None, OptionField::None, 0},
        {"-z", OptionAction::None, OptionField::None, 0},
        {"-T3000", OptionAction::None, OptionField::None, 0},
        {"-x100", OptionAction::None, OptionField::None, 0},
        // Beyond 32 bits the value wraps modulo 2^32.
        {"-t4294967295", OptionAction::SetNumber, OptionField::timer, -1},
        {"-t4294967296", OptionAction::SetNumber, OptionField::timer, 0},
        {"-h2147483648", OptionAction::SetNumber, OptionField::hop, INT32_MIN},
        {"-h-2147483648", OptionAction::SetNumber, OptionField::hop, INT32_MIN},
        {"-h99999999999999999999", OptionAction::SetNumber, OptionField::hop, 1661992959},
    };
    for (const NumberCase& c : cases) {
        OptionEffect e = decodeOption(c.token);
        EXPECT_EQ(e.action, c.action) << c.token;
        EXPECT_EQ(e.field, c.field) << c.token;
        if (c.action == OptionAction::SetNumber) {
            EXPECT_EQ(e.value, c.value) << c.token;
        }
    }

    OptionFields f;
    f = applyLine(f, {"-t4294967295", "-h-5", "-a999"});
    EXPECT_EQ(f.timer, 4294967295u);  // the unsigned timer keeps every bit
    EXPECT_EQ(f.hop, -5);
    EXPECT_EQ(f.opacity, 999);
    f.timer = 5000;
    f = applyLine(f, {"-tx"});
    EXPECT_EQ(f.timer, 0u);

    // A number of any length stays well defined (a native sanitizer build checks the arithmetic).
    std::string huge = "-h" + std::string(250, '9');
    EXPECT_EQ(decodeOption(huge.c_str()).action, OptionAction::SetNumber);
}

TEST(CommandLineOptions, ALockedZoomAndTheFitFlagsExcludeEachOtherInEitherOrder) {
    OptionFields start;
    start.squeeze = 0;
    start.shrink = 1;
    start.stretch = 1;

    OptionFields zoomLast = applyLine(start, {"-squeeze", "-z200"});
    EXPECT_EQ(zoomLast.zoom, 200);
    EXPECT_EQ(zoomLast.squeeze, 0);
    EXPECT_EQ(zoomLast.shrink, 0);
    EXPECT_EQ(zoomLast.stretch, 0);

    OptionFields fitLast = applyLine(start, {"-z200", "-squeeze"});
    EXPECT_EQ(fitLast.zoom, 0);
    EXPECT_EQ(fitLast.squeeze, 1);

    // Settings that leave a fit flag on with a zoom: any option at all, even one that matches
    // nothing, resets the zoom.
    for (const char* anyOption : {"-foo", "-Slide", "-slide", "-", "-h"}) {
        OptionFields loaded;
        loaded.shrink = 1;
        loaded.zoom = 150;
        EXPECT_EQ(applyLine(loaded, {anyOption}).zoom, 0) << anyOption;
    }
    OptionFields noFit;
    noFit.zoom = 150;
    EXPECT_EQ(applyLine(noFit, {"-slide"}).zoom, 150);
}

TEST(CommandLineOptions, AutocenterAndRoamClearEachOther) {
    OptionFields f;
    OptionFields a = applyLine(f, {"-roam", "-autocenter"});
    EXPECT_EQ(a.autocenter, 1);
    EXPECT_EQ(a.roamwindow, 0);
    OptionFields b = applyLine(f, {"-autocenter", "-roam"});
    EXPECT_EQ(b.autocenter, 0);
    EXPECT_EQ(b.roamwindow, 1);
    // The off switches clear only their own field.
    OptionFields both;
    both.autocenter = 1;
    both.roamwindow = 1;
    OptionFields c = applyLine(both, {"-noroam"});
    EXPECT_EQ(c.autocenter, 1);
    EXPECT_EQ(c.roamwindow, 0);
}

TEST(CommandLineOptions, ActingOptionsChangeNoFieldThemselves) {
    struct Acting {
        const char* token;
        OptionAction action;
        int32_t value;
    };
    const Acting cases[] = {
        {"-center", OptionAction::Center, 0},
        {"-position1", OptionAction::RestorePosition, 1},
        {"-position3", OptionAction::RestorePosition, 3},
        {"-position5", OptionAction::RestorePosition, 5},
        {"-centerwall", OptionAction::WallpaperStyle, 1},
        {"-tilewall", OptionAction::WallpaperStyle, 2},
        {"-stretchwall", OptionAction::WallpaperStyle, 3},
        {"-clearwall", OptionAction::ClearWallpaper, 0},
        {"-browse", OptionAction::Browse, 0},
    };
    for (const Acting& c : cases) {
        OptionEffect e = decodeOption(c.token);
        EXPECT_EQ(e.action, c.action) << c.token;
        EXPECT_EQ(e.value, c.value) << c.token;
        OptionFields f;
        EXPECT_FALSE(applyFieldEffect(f, e)) << c.token;
    }
    EXPECT_EQ(decodeOption("-position6").action, OptionAction::None);
    EXPECT_EQ(decodeOption("-position0").action, OptionAction::None);
}

}  // namespace
