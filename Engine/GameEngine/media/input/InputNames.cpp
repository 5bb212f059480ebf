/*
 * Turns input codes and platform button codes into display names. Key codes that equal a digit or
 * capital letter are shown as that character, regular runs such as the function keys are computed,
 * and the rest are searched for in tables. Platform buttons use one name array per family, indexed
 * by distance from the family's first code. Both public functions return the same placeholder for
 * a code they cannot name, so callers always get text to show. InputMapper::GetKeyName joins the
 * two kinds of name.
 */
#include "media/input/InputNames.h"

#include <iterator>
#include <string>

#include "media/input/InputCodes.h"

namespace {

// Both lookups return null for a miss, and the public functions turn that null into this text.
constexpr const char* kUnknown = " - UNKNOWN - ";

struct CodeName {
    int mCode;
    const char* mName;
};

// Keys whose name is not the character they type.
constexpr CodeName kKeyNames[] = {
    {0, "None"},           {8, "Backspace"},      {9, "Tab"},
    {12, "Clear"},         {13, "Return"},        {16, "Shift"},
    {17, "Control"},       {18, "Alt"},           {19, "Pause"},
    {20, "Caps Lock"},     {27, "Escape"},        {32, "Space Bar"},
    {33, "Page Up"},       {34, "Page Down"},     {35, "End"},
    {36, "Home"},          {37, "Left"},          {38, "Up"},
    {39, "Right"},         {40, "Down"},          {42, "Print Screen"},
    {44, "Snapshot"},      {45, "Insert"},        {46, "Delete"},
    {47, "Delp"},          {91, "Left Windows"},  {92, "Right Windows"},
    {93, "Application"},   {106, "NumberPad *"},  {107, "NumberPad +"},
    {109, "NumberPad -"},  {110, "NumberPad ."},  {111, "NumberPad /"},
    {144, "Num Lock"},     {145, "Scroll Lock"},  {160, "Left Shift"},
    {161, "Right Shift"},  {162, "Left Control"}, {163, "Right Control"},
    {164, "Left Menu"},    {165, "Right Menu"},   {186, "Colon"},
    {187, "Equals"},       {188, "Comma"},        {189, "Minus"},
    {190, "Period"},       {191, "Slash"},        {192, "Tilde"},
    {219, "Left Bracket"}, {220, "Backslash"},    {221, "Right Bracket"},
    {222, "Quote"},
};

// Searched only for codes above InputCode::kLastKey; a row with a lower code would never be found
// here. The order of rows matters only for a repeated code, where the first one wins.
constexpr CodeName kOtherNames[] = {
    {InputCode::kEnter, "Enter"},
    {InputCode::kPadDPadUp, "D-Pad Up"},
    {InputCode::kPadDPadDown, "D-Pad Down"},
    {InputCode::kPadDPadRight, "D-Pad Right"},
    {InputCode::kPadDPadLeft, "D-Pad Left"},
    {InputCode::kMouseLeftButton, "Mouse Left Button"},
    {InputCode::kMouseRightButton, "Mouse Right Button"},
    {InputCode::kMouseMiddleButton, "Mouse Middle Button"},
    {InputCode::kMouseXButton, "Mouse X Button"},
    {InputCode::kMouseDoubleLeftButton, "Mouse Double Left Button"},
    {InputCode::kMouseMove, "Mouse Move"},
    {InputCode::kMouseRollover, "Mouse Rollover"},
    {InputCode::kMouseWheelUp, "Mouse Wheel Up"},
    {InputCode::kMouseWheelDown, "Mouse Wheel Down"},
    {InputCode::kLeftStickMove, "Left stick move"},
    {InputCode::kRightStickMove, "Right stick move"},
    {InputCode::kTriggerMove, "Trigger move"},
    {0x500, "Gesture 2-Touch Single Tap"},
    {0x501, "Gesture 2-Touch Double Tap"},
    {0x510, "Gesture 1-Touch Swipe Left"},
    {0x511, "Gesture 1-Touch Swipe Up"},
    {0x512, "Gesture 1-Touch Swipe Right"},
    {0x513, "Gesture 1-Touch Swipe Down"},
    {0x514, "Gesture 2-Touches Swipe Left"},
    {0x515, "Gesture 2-Touches Swipe Up"},
    {0x516, "Gesture 2-Touches Swipe Right"},
    {0x517, "Gesture 2-Touches Swipe Down"},
    {0x518, "2-Touches Down"},
    {0x519, " 3-Touches Down"},
};

// The position is the code: entry i names InputCode::kXboxA + i, so kXboxA + 2 gives "Xbox X".
// Inserting or moving an entry renames every button after it unless the codes change too.
constexpr const char* kXboxNames[] = {
    "Xbox A",
    "Xbox B",
    "Xbox X",
    "Xbox Y",
    "Xbox L",
    "Xbox R",
    "Xbox Left Trigger",
    "Xbox Right Trigger",
    "Xbox Start",
    "Xbox Back",
    "Xbox Left Stick",
    "Xbox Right Stick",
    "Xbox Left",
    "Xbox Right",
    "Xbox Up",
    "Xbox Down",
};
// Indexed from InputCode::kWiiA in the same way. The 13 entries cover offsets 0 to 12.
constexpr const char* kWiiNames[] = {
    "Wii A",    "Wii B",     "Wii 1",  "Wii 2",    "Wii +", "Wii -", "Wii Home",
    "Wii Left", "Wii Right", "Wii Up", "Wii Down", "Wii C", "Wii Z",
};
// Indexed from InputCode::kPS3Square, with 16 entries for offsets 0 to 15.
constexpr const char* kPS3Names[] = {
    "PS3 Square", "PS3 Triangle", "PS3 Circle", "PS3 Cross",  "PS3 L1",   "PS3 L2",    "PS3 L3", "PS3 R1",
    "PS3 R2",     "PS3 R3",       "PS3 Start",  "PS3 Select", "PS3 Left", "PS3 Right", "PS3 Up", "PS3 Down",
};

// The array is taken by reference so that its length is deduced and the loop cannot run past it.
// Null means no row has the code.
template <size_t N>
const char* FindName(const CodeName (&table)[N], int code)
{
    for (const CodeName& row : table)
        if (row.mCode == code)
            return row.mName;
    return nullptr;
}

// The lower bound is tested first, so the subtraction is never negative when it serves as an
// index. For 13 names, first + 12 gives the last one and first + 13 gives null.
template <size_t N>
const char* NameInFamily(const char* const (&names)[N], int first, int code)
{
    return code >= first && code - first < int(N) ? names[code - first] : nullptr;
}

String Numbered(const char* prefix, int number)
{
    return String(prefix) + String(std::to_string(number));
}

} // namespace

String GetPlatformInputName(int platformCode)
{
    // The families are tried in turn, each only if the earlier ones gave null. This relies on
    // their code ranges not overlapping, as otherwise the earlier family would win.
    const char* name = NameInFamily(kXboxNames, InputCode::kXboxA, platformCode);
    if (!name)
        name = NameInFamily(kWiiNames, InputCode::kWiiA, platformCode);
    if (!name)
        name = NameInFamily(kPS3Names, InputCode::kPS3Square, platformCode);
    if (!name && platformCode == InputCode::kIPhoneDoubleTap)
        name = "IPhone Double Tap";
    return String(name ? name : kUnknown);
}

String GetInputCodeBaseName(int code)
{
    // Only capitals count as characters. The codes of small letters belong to other keys: 97 is
    // 'a' as a character but comes out below as "NumberPad 1".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return String(1, char(code));
    // 96 gives "NumberPad 0" and 105 gives "NumberPad 9".
    if (code >= 96 && code <= 105)
        return Numbered("NumberPad ", code - 96);
    // 112 gives "F1" and 123 gives "F12".
    if (code >= 112 && code <= 123)
        return Numbered("F", code - 111);
    // The numbering starts at 0 and ends just before the D-pad codes, which have names of their
    // own in kOtherNames.
    if (code >= InputCode::kPadButton0 && code < InputCode::kPadDPadUp)
        return Numbered("Button ", code - InputCode::kPadButton0);
    // kLastKey itself still belongs to the key table. A negative code also goes there, matches no
    // row and ends as the placeholder.
    const char* name = code <= InputCode::kLastKey ? FindName(kKeyNames, code) : FindName(kOtherNames, code);
    return String(name ? name : kUnknown);
}
