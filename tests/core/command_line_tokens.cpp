// The command line's window-free rules: cutting the line into tokens, decoding one option into
// its effect and storing it into plain fields, and the rule that a fit flag clears the zoom.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command_line.h"

namespace {

// What one pass of nextToken over a line gives: both vectors grow together, so cut[i] says whether
// tokens[i] was shortened to fit its buffer.
struct Tokens {
    std::vector<std::string> tokens;
    std::vector<bool> cut;
};

// Runs nextToken until it returns false and collects each token with its cut flag. The token tests
// that compare whole lines go through here; the one on cutting in place calls nextToken itself,
// because the working copy made here hides what happens to the text.
Tokens tokenize(const std::string& line) {
    // nextToken writes terminators into the text it walks, so it gets a private, writable copy
    // instead of the caller's string.
    std::vector<char> text(line.begin(), line.end());
    // The range copied above leaves out the string's terminator, and nextToken needs one to find
    // the end. It also makes the buffer non-empty for an empty line, so data() can be read.
    text.push_back('\0');
    Tokens result;
    char* cursor = text.data();
    char token[kCommandLineSize];
    bool cut = false;
    while (nextToken(cursor, token, &cut)) {
        // The token is copied into a std::string here because the next call reuses the same
        // buffer.
        result.tokens.push_back(token);
        result.cut.push_back(cut);
        if (result.tokens.size() > 100) break;  // a tokenizer that never ends fails below, not here
    }
    return result;
}

// A line and the complete list of tokens it must give, so a surplus or missing token fails as well
// as a wrong one.
struct TokenCase {
    const char* line;
    std::vector<std::string> expected;
};

// A token that begins with a dash ends at the next space; one that begins with anything else takes
// the whole remainder, later dashes and trailing spaces included. In "-noslide \"C:\\a b\\c.jpg\"
// -slide" the first token is therefore an option and the second runs to the end, so the last
// -slide is never seen as an option. A line that is empty or all spaces gives no token, not an
// empty one.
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

// Uses a raw array so that both side effects show: the separator overwritten in the text and the
// cursor moved on. The cut argument is left out in these calls, as it is optional.
TEST(CommandLineTokens, CutsInPlaceAndLeavesTheCursorAfterTheSpace) {
    char text[] = "-a -b rest of it";
    char* cursor = text;
    char token[kCommandLineSize];
    ASSERT_TRUE(nextToken(cursor, token));
    EXPECT_STREQ(token, "-a");
    EXPECT_EQ(text[2], '\0');          // the space became the terminator
    // Index 3 is the dash of "-b": two characters of option and one separator have been consumed,
    // so the next call starts directly on the following token.
    EXPECT_EQ(cursor, text + 3);
    ASSERT_TRUE(nextToken(cursor, token));
    EXPECT_STREQ(token, "-b");
    ASSERT_TRUE(nextToken(cursor, token));
    EXPECT_STREQ(token, "rest of it");
    EXPECT_EQ(*cursor, '\0');          // the text is used up
    EXPECT_FALSE(nextToken(cursor, token));
    EXPECT_FALSE(nextToken(cursor, token));  // and stays used up
}

// A token too long for the buffer loses its tail, and that tail is dropped instead of coming back
// as a further token. Here the option exceeds the limit by 52 characters and the path by 103, yet
// exactly two tokens come out. The cut flag is the only sign of the loss.
TEST(CommandLineTokens, ALongTokenIsCutToTheBufferAndSaysSo) {
    // One place of the buffer goes to the terminator, so this is the longest token that fits
    // whole.
    const std::size_t most = kCommandLineSize - 1;
    std::string longPath = "C:\\" + std::string(most + 100, 'p');
    std::string longOption = "-t" + std::string(most + 50, '1');
    Tokens got = tokenize(longOption + " " + longPath);
    ASSERT_EQ(got.tokens.size(), 2u);
    EXPECT_EQ(got.tokens[0], longOption.substr(0, most));
    EXPECT_EQ(got.tokens[1], longPath.substr(0, most));
    EXPECT_TRUE(got.cut[0]);
    EXPECT_TRUE(got.cut[1]);

    // The drive prefix is three characters, so the path has exactly the greatest length. This pins
    // the boundary: a full buffer alone must not raise the cut flag.
    std::string exact = "C:\\" + std::string(most - 3, 'q');  // fills the buffer: fits
    Tokens fits = tokenize(exact);
    ASSERT_EQ(fits.tokens.size(), 1u);
    EXPECT_EQ(fits.tokens[0], exact);
    EXPECT_FALSE(fits.cut[0]);
}

// A path of the most UTF-16 units the platform opens (259: a drive and 256 CJK characters, 771
// bytes), quoted and after options, is one whole token: the quotes and spaces around it are the
// opening code's to remove.
TEST(CommandLineTokens, TheLongestPathQuotedAfterOptionsIsOneWholeToken) {
    // Three bytes of prefix and 256 characters of three UTF-8 bytes each make 771 bytes, while
    // UTF-16 counts only 3 + 256 = 259 units. The buffer is measured in bytes, so it is the larger
    // number that must fit.
    std::string path = "C:\\";
    for (int i = 0; i < 256; ++i) path += "\xe5\x86\x99";  // 写
    ASSERT_EQ(path.size(), 771u);
    Tokens got = tokenize("-noslide -t2000 \"" + path + "\"  ");
    ASSERT_EQ(got.tokens.size(), 3u);
    // With two quotes and two trailing spaces the token is 775 bytes long, so kCommandLineSize has
    // to be at least 776 for this to hold.
    EXPECT_EQ(got.tokens[2], "\"" + path + "\"  ");
    EXPECT_FALSE(got.cut[2]);
}

// ---- Options ---------------------------------------------------------------------------------

// Every number and flag, in the order of OptionField, for comparing two sets of fields.
std::vector<int64_t> valuesOf(SettingFields& f) {
    std::vector<int64_t> values;
    // Walks the enumerators between the two end marks, so a field added to OptionField is compared
    // without a change here. withField hands over each field in its own type; widening to 64 bits
    // keeps an unsigned timer above the signed 32-bit range distinct from a negative number.
    for (int32_t i = static_cast<int32_t>(OptionField::None) + 1; i < static_cast<int32_t>(OptionField::Count); ++i)
        command_line_detail::withField(f, static_cast<OptionField>(i),
                                       [&](auto& v) { values.push_back(static_cast<int64_t>(v)); });
    return values;
}

// Applies options from left to right as a command line would: decode, store, then settle zoom
// against the fit flags. The fields are taken by value, so a test can start several runs from the
// same set.
SettingFields applyLine(SettingFields fields, const std::vector<const char*>& options) {
    for (const char* option : options) {
        applyFieldEffect(fields, decodeOption(option));
        // Runs after every option, even one that decoded to nothing. Doing it once at the end
        // would give the same zoom in simple cases, but the rule under test is that each option
        // leaves the fields consistent.
        clearZoomUnderFitFlags(fields);
    }
    return fields;
}

// An on and an off name with the byte field they share. The member pointer's type admits only
// uint8_t switches; fields with more than two values belong in ValueCase.
struct SwitchPair {
    const char* on;
    const char* off;
    uint8_t SettingFields::*field;
};

// Checks each pair in both directions, and for the on switch also that every other field kept its
// value. A name wired to the wrong field fails twice: its own field does not reach 1 and another
// one has changed. The comparison includes zoom, so it relies on default fields having no zoom
// that a fit switch such as -squeeze would clear.
TEST(CommandLineOptions, EverySwitchPairSetsAndClearsItsOwnField) {
    const SwitchPair pairs[] = {
        {"-slide", "-noslide", &SettingFields::slide},
        {"-countdown", "-nocountdown", &SettingFields::countdown},
        {"-ontop", "-notop", &SettingFields::ontop},
        {"-loopshuffle", "-noloopshuffle", &SettingFields::loopshuffle},
        {"-autoscroll", "-noautoscroll", &SettingFields::autoscroll},
        {"-subfolders", "-nosubfolders", &SettingFields::subfolders},
        {"-hidden", "-nohidden", &SettingFields::hidden},
        {"-peek", "-nopeek", &SettingFields::peek},
        {"-peekrewind", "-nopeekrewind", &SettingFields::peekrewind},
        {"-markexit", "-nomarkexit", &SettingFields::markexit},
        {"-bmp", "-nobmp", &SettingFields::bmp},
        {"-emf", "-noemf", &SettingFields::emf},
        {"-gif", "-nogif", &SettingFields::gif},
        {"-ico", "-noico", &SettingFields::ico},
        {"-jpg", "-nojpg", &SettingFields::jpg},
        {"-png", "-nopng", &SettingFields::png},
        {"-tif", "-notif", &SettingFields::tif},
        {"-wrap", "-nowrap", &SettingFields::wrap},
        {"-crop", "-nocrop", &SettingFields::crop},
        {"-squeeze", "-nosqueeze", &SettingFields::squeeze},
        {"-shrink", "-noshrink", &SettingFields::shrink},
        {"-stretch", "-nostretch", &SettingFields::stretch},
        {"-aspect", "-noaspect", &SettingFields::rotateaspect},
        {"-autorotate", "-noautorotate", &SettingFields::autorotate},
        {"-animate", "-noanimate", &SettingFields::animate},
        {"-collage", "-nocollage", &SettingFields::collage},
        {"-collagewipe", "-nocollagewipe", &SettingFields::collagewipe},
        {"-colormanage", "-nocolormanage", &SettingFields::colormanage},
        {"-transitions", "-notransitions", &SettingFields::transitions},
        {"-overlap", "-nooverlap", &SettingFields::overlap},
        {"-blend", "-noblend", &SettingFields::blend},
        {"-title", "-notitle", &SettingFields::title},
        {"-fullname", "-shortname", &SettingFields::fullname},
        {"-statusbar", "-nostatusbar", &SettingFields::showStatusBar},
        {"-trayicon", "-taskbar", &SettingFields::showTrayIcon},
        {"-decor", "-nodecor", &SettingFields::decorate},
        {"-autocenter", "-noautocenter", &SettingFields::autocenter},
        {"-roam", "-noroam", &SettingFields::roamwindow},
        {"-draggable", "-nodraggable", &SettingFields::draggable},
        {"-showhide", "-noshowhide", &SettingFields::showhide},
        {"-screenname", "-noscreenname", &SettingFields::fullscreenname},
        {"-screencursor", "-noscreencursor", &SettingFields::fullscreencursor},
        {"-archive", "-noarchive", &SettingFields::archiving},
        {"-arclog", "-noarclog", &SettingFields::archivelog},
        {"-single", "-nosingle", &SettingFields::singleInstance},
        {"-save", "-nosave", &SettingFields::savesettings},
    };
    for (const SwitchPair& pair : pairs) {
        SettingFields before;
        SettingFields on = applyLine(before, {pair.on});
        EXPECT_EQ(on.*pair.field, 1) << pair.on;
        // Nothing else moved (the two centring switches clear each other, checked apart).
        SettingFields expected = before;
        expected.*pair.field = 1;
        // These two copies come after the check of the pair's own field, because for -roam and
        // -autocenter they overwrite the very value that was just tested.
        on.roamwindow = expected.roamwindow;
        on.autocenter = expected.autocenter;
        EXPECT_EQ(valuesOf(on), valuesOf(expected)) << pair.on << " changed another field";

        SettingFields allOn = before;
        // The field is raised first so that the off switch has something to clear, whatever the
        // default is.
        allOn.*pair.field = 1;
        SettingFields off = applyLine(allOn, {pair.off});
        EXPECT_EQ(off.*pair.field, 0) << pair.off;
    }
}

// These options exist in one direction only: -disable and -showerrors can only turn their field
// on, -nologerrors can only turn its field off.
TEST(CommandLineOptions, OneSidedSwitches) {
    SettingFields f;
    // Starts at 1 so that the 0 expected below can only come from -nologerrors.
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

// An option that stores one fixed number in an int32_t field. Several options share a field, and
// each stands for one of its values.
struct ValueCase {
    const char* option;
    int32_t SettingFields::*field;
    int32_t value;
};

// The numbers are written out instead of taken from enumerators, so renumbering a sort order,
// layer, loop mode or layout fails here. Rotation is held in degrees: a left turn is stored as
// 270, not -90.
TEST(CommandLineOptions, ValueOptionsStoreTheirValue) {
    const ValueCase cases[] = {
        {"-sortforward", &SettingFields::sort, 0}, {"-sortreverse", &SettingFields::sort, 1},
        {"-sortrandom", &SettingFields::sort, 2},
        {"-sortname", &SettingFields::sortby, 0}, {"-sortcreated", &SettingFields::sortby, 1},
        {"-sortmodified", &SettingFields::sortby, 2}, {"-sortaccessed", &SettingFields::sortby, 3},
        {"-normal", &SettingFields::layer, 0}, {"-fullscreen", &SettingFields::layer, 1},
        {"-wallpaper", &SettingFields::layer, 2},
        {"-loop", &SettingFields::loop, 0}, {"-loopause", &SettingFields::loop, 1},
        {"-loopexit", &SettingFields::loop, 2},
        {"-rotateleft", &SettingFields::rotation, 270}, {"-rotateright", &SettingFields::rotation, 90},
        {"-norotate", &SettingFields::rotation, 0},
        {"-centered", &SettingFields::layout, 0}, {"-topleft", &SettingFields::layout, 1},
        {"-topright", &SettingFields::layout, 2}, {"-bottomleft", &SettingFields::layout, 3},
        {"-bottomright", &SettingFields::layout, 4},
        {"-screencenter", &SettingFields::fullscreenlayout, 0},
        {"-screenroam", &SettingFields::fullscreenlayout, 5},
    };
    for (const ValueCase& c : cases) {
        SettingFields f;
        f.*c.field = 77;  // so that a stored 0 shows
        f = applyLine(f, {c.option});
        EXPECT_EQ(f.*c.field, c.value) << c.option;
    }
}

// A name matches only as a whole: a shorter or longer word, another case, a missing or doubled
// dash or a trailing space all decode to None. The last case shows that decodeOption does no
// trimming, so it depends on the tokenizer to end an option at the space.
TEST(CommandLineOptions, NamesAreExactAndCaseSensitive) {
    for (const char* token : {"-Slide", "-SLIDE", "-slide2", "-slid", "slide", "--slide", "-fullscreen "}) {
        OptionEffect e = decodeOption(token);
        EXPECT_EQ(e.action, OptionAction::None) << token;
        SettingFields f;
        f.slide = 0;
        // The return value says whether a field was stored; None must report false and leave the
        // fields as they were.
        EXPECT_FALSE(applyFieldEffect(f, e)) << token;
        EXPECT_EQ(f.slide, 0) << token;
    }
    // Names starting with h, t, a or z are names first, never numbers.
    EXPECT_EQ(decodeOption("-hidden").field, OptionField::hidden);
    EXPECT_EQ(decodeOption("-title").field, OptionField::title);
    EXPECT_EQ(decodeOption("-transitions").field, OptionField::transitions);
    EXPECT_EQ(decodeOption("-taskbar").field, OptionField::showTrayIcon);
    EXPECT_EQ(decodeOption("-autocenter").field, OptionField::autocenter);
    EXPECT_EQ(decodeOption("-aspect").field, OptionField::rotateaspect);
    EXPECT_EQ(decodeOption("-archive").field, OptionField::archiving);
    // Without the name lookup coming first, this would be read as a timer option with no digits
    // and would set the interval to 100.
    EXPECT_EQ(decodeOption("-tilewall").action, OptionAction::WallpaperStyle);
    EXPECT_EQ(decodeOption("-topleft").field, OptionField::layout);
}

// The complete effect expected from one token. The value counts only when the action is SetNumber.
struct NumberCase {
    const char* token;
    OptionAction action;
    OptionField field;
    int32_t value;
};

// When no name matches, the character after the dash picks the field and the rest is read as a
// number, with an optional sign. The limits apply after the wrap to 32 bits: -t4294967296 wraps to
// 0 and is raised to 100, while -t4294967295 stays -1, since as an unsigned interval it is far
// above 100. Likewise 99999999999999999999 modulo 2^32 is 1661992959.
TEST(CommandLineOptions, NumericOptionsBySecondCharacter) {
    const NumberCase cases[] = {
        {"-t3000", OptionAction::SetNumber, OptionField::timer, 3000},
        {"-z150", OptionAction::SetNumber, OptionField::zoom, 150},
        {"-a200", OptionAction::SetNumber, OptionField::opacity, 200},
        {"-h10", OptionAction::SetNumber, OptionField::hop, 10},
        // Range checks only where a value would stall the show: an interval below 100 ms and a
        // zoom above 10,000 %.
        {"-t0", OptionAction::SetNumber, OptionField::timer, 100},
        {"-t1", OptionAction::SetNumber, OptionField::timer, 100},
        {"-t100", OptionAction::SetNumber, OptionField::timer, 100},
        {"-z100000", OptionAction::SetNumber, OptionField::zoom, 10000},
        {"-z10000", OptionAction::SetNumber, OptionField::zoom, 10000},
        {"-z2000000000", OptionAction::SetNumber, OptionField::zoom, 10000},
        {"-a999", OptionAction::SetNumber, OptionField::opacity, 999},
        {"-h-5", OptionAction::SetNumber, OptionField::hop, -5},
        {"-t+700", OptionAction::SetNumber, OptionField::timer, 700},
        // Digits up to the first non-digit; 0 when there are none.
        {"-t1200abc", OptionAction::SetNumber, OptionField::timer, 1200},
        {"-tx", OptionAction::SetNumber, OptionField::timer, 100},
        {"-hop", OptionAction::SetNumber, OptionField::hop, 0},
        {"-t-", OptionAction::SetNumber, OptionField::timer, 100},
        {"-zoom", OptionAction::SetNumber, OptionField::zoom, 0},
        // Two characters are not enough, and other letters select nothing.
        {"-h", OptionAction::None, OptionField::None, 0},
        {"-t", OptionAction::None, OptionField::None, 0},
        {"-z", OptionAction::None, OptionField::None, 0},
        {"-T3000", OptionAction::None, OptionField::None, 0},
        {"-x100", OptionAction::None, OptionField::None, 0},
        // Beyond 32 bits the value wraps modulo 2^32.
        {"-t4294967295", OptionAction::SetNumber, OptionField::timer, -1},
        {"-t4294967296", OptionAction::SetNumber, OptionField::timer, 100},
        {"-h2147483648", OptionAction::SetNumber, OptionField::hop, INT32_MIN},
        {"-h-2147483648", OptionAction::SetNumber, OptionField::hop, INT32_MIN},
        {"-h99999999999999999999", OptionAction::SetNumber, OptionField::hop, 1661992959},
    };
    for (const NumberCase& c : cases) {
        OptionEffect e = decodeOption(c.token);
        EXPECT_EQ(e.action, c.action) << c.token;
        EXPECT_EQ(e.field, c.field) << c.token;
        // For a token that selects nothing there is no number to compare; action and field have
        // already been checked.
        if (c.action == OptionAction::SetNumber) {
            EXPECT_EQ(e.value, c.value) << c.token;
        }
    }

    SettingFields f;
    // Follows the decoded numbers into the fields. The timer's effect carries -1 in a signed
    // value, and storing that in the unsigned field gives back 4294967295. Hop and opacity are
    // stored without a range check at this stage.
    f = applyLine(f, {"-t4294967295", "-h-5", "-a999"});
    EXPECT_EQ(f.timer, 4294967295u);  // the unsigned timer keeps every bit
    EXPECT_EQ(f.hop, -5);
    EXPECT_EQ(f.opacity, 999);
    f.timer = 5000;
    // Missing digits count as 0, which is raised to the minimum, so a malformed interval replaces
    // the 5000 instead of leaving it alone.
    f = applyLine(f, {"-tx"});
    EXPECT_EQ(f.timer, 100u);

    // A number of any length stays well defined (a native sanitizer build checks the arithmetic).
    std::string huge = "-h" + std::string(250, '9');
    // Only the action is checked: the point is that 250 digits go through the arithmetic, which
    // must wrap as unsigned numbers do, because signed overflow is undefined in C++.
    EXPECT_EQ(decodeOption(huge.c_str()).action, OptionAction::SetNumber);
}

// Whichever comes last wins, through two separate steps. Storing a zoom turns the three fit flags
// off; turning a fit flag on leaves the zoom to clearZoomUnderFitFlags.
TEST(CommandLineOptions, ALockedZoomAndTheFitFlagsExcludeEachOtherInEitherOrder) {
    SettingFields start;
    start.squeeze = 0;
    start.shrink = 1;
    start.stretch = 1;

    // -squeeze sets its flag, then -z200 stores 200 and clears squeeze together with the shrink
    // and stretch set at the start. Had the flags stayed on, the clearing step right after would
    // have put the zoom back to 0.
    SettingFields zoomLast = applyLine(start, {"-squeeze", "-z200"});
    EXPECT_EQ(zoomLast.zoom, 200);
    EXPECT_EQ(zoomLast.squeeze, 0);
    EXPECT_EQ(zoomLast.shrink, 0);
    EXPECT_EQ(zoomLast.stretch, 0);

    // The other order: 200 is stored first, then squeeze comes on and the clearing step resets the
    // zoom to 0.
    SettingFields fitLast = applyLine(start, {"-z200", "-squeeze"});
    EXPECT_EQ(fitLast.zoom, 0);
    EXPECT_EQ(fitLast.squeeze, 1);

    // Settings that leave a fit flag on with a zoom: any option at all, even one that matches
    // nothing, resets the zoom.
    for (const char* anyOption : {"-foo", "-Slide", "-slide", "-", "-h"}) {
        SettingFields loaded;
        loaded.shrink = 1;
        loaded.zoom = 150;
        EXPECT_EQ(applyLine(loaded, {anyOption}).zoom, 0) << anyOption;
    }
    SettingFields noFit;
    // With all three flags off there is nothing to exclude the zoom, so an unrelated option leaves
    // 150 in place. This is the counterpart of the loop above.
    noFit.squeeze = noFit.shrink = noFit.stretch = 0;
    noFit.zoom = 150;
    EXPECT_EQ(applyLine(noFit, {"-slide"}).zoom, 150);
}

// Each on switch also clears the other field, so the later of the two decides. After -roam, the
// -autocenter that follows sets its own field and drops roamwindow to 0.
TEST(CommandLineOptions, AutocenterAndRoamClearEachOther) {
    SettingFields f;
    SettingFields a = applyLine(f, {"-roam", "-autocenter"});
    EXPECT_EQ(a.autocenter, 1);
    EXPECT_EQ(a.roamwindow, 0);
    SettingFields b = applyLine(f, {"-autocenter", "-roam"});
    EXPECT_EQ(b.autocenter, 0);
    EXPECT_EQ(b.roamwindow, 1);
    // The off switches clear only their own field.
    SettingFields both;
    // Both fields are set directly, because either on switch would have cleared the other. The
    // state is needed to show that -noroam leaves autocenter at 1.
    both.autocenter = 1;
    both.roamwindow = 1;
    SettingFields c = applyLine(both, {"-noroam"});
    EXPECT_EQ(c.autocenter, 1);
    EXPECT_EQ(c.roamwindow, 0);
}

// Every option name the list of settings gives decodes to its own setting and value: a name given
// twice would leave the later setting without its option.
TEST(CommandLineOptions, EveryListedOptionReachesItsOwnSetting) {
    // One option name from the settings list with the field and value it is declared to set.
    struct Listed {
        const char* name;
        OptionField field;
        int32_t value;
    };
    // The table is generated from the settings list itself: a switch gives two rows, 1 for its on
    // name and 0 for its off name, and a value option gives one. A setting added to the list is
    // thus checked without a new entry here.
    const Listed listed[] = {
#define LISTED_SWITCH(section, type, field, value, key, read, option, ...) \
    {setting_option::option.on, OptionField::field, 1}, {setting_option::option.off, OptionField::field, 0},
#define LISTED_VALUE(field, number, name, ...) {name, OptionField::field, number},
        VIMORA_SETTINGS(LISTED_SWITCH, LISTED_VALUE, VIMORA_SETTING_NONE)
#undef LISTED_SWITCH
#undef LISTED_VALUE
    };
    int named = 0;
    for (const Listed& option : listed) {
        // A null name marks a side of a switch that has no option, so there is nothing to decode.
        if (!option.name) continue;
        ++named;
        OptionEffect e = decodeOption(option.name);
        // A listed name has to be found as a name. SetNumber here would mean it fell through to
        // the reading by first letter, as an unmatched name beginning with h, t, a or z does.
        EXPECT_TRUE(e.action == OptionAction::SetFlag || e.action == OptionAction::SetValue) << option.name;
        EXPECT_EQ(e.field, option.field) << option.name;
        EXPECT_EQ(e.value, option.value) << option.name;
    }
    // Guards against an expansion with few or no names, for which the loop above would pass
    // without checking much.
    EXPECT_GT(named, 100);  // the switches and values of the list were seen at all
}

// Zoom 0 stands for fit, and any number below it becomes 0 after the wrap to 32 bits. The same
// digits 4294967295 therefore give 0 for the signed zoom but remain a huge interval for the
// unsigned timer.
TEST(CommandLineOptions, ANegativeZoomIsFit) {
    EXPECT_EQ(decodeOption("-z-1").value, 0);
    EXPECT_EQ(decodeOption("-z-2147483648").value, 0);
    EXPECT_EQ(decodeOption("-z4294967295").value, 0);  // wraps to -1
    EXPECT_EQ(decodeOption("-z150").value, 150);
    EXPECT_EQ(decodeOption("-h-5").value, -5);  // other numbers are stored as given
}

// These options ask for something to be done instead of setting a field. The effect carries the
// action and its argument, such as the position's number or the wallpaper style, and
// applyFieldEffect returns false for them, which leaves the action to its caller.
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
        SettingFields f;
        EXPECT_FALSE(applyFieldEffect(f, e)) << c.token;
    }
    // A number just outside the range from 1 to 5 is an unknown option; it is not moved to the
    // nearest valid position.
    EXPECT_EQ(decodeOption("-position6").action, OptionAction::None);
    EXPECT_EQ(decodeOption("-position0").action, OptionAction::None);
}

}  // namespace
