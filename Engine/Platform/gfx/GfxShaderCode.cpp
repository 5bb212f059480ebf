#include "Platform/gfx/GfxShaderCode.h"

#include <cstring>
#include <string_view>

namespace {

bool ReadBytecodeVersion(const GfxShaderCode& code, GfxShaderKind& kind, GfxShaderVersion& version)
{
    if (code.mSize < 4)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(code.mpData);
    // Built byte by byte, so alignment and the host's byte order don't matter: 00 03 FE FF gives
    // 0xFFFE0300, a vertex shader of model 0x300.
    uint32_t token = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    uint32_t high = token >> 16;
    if (high != 0xFFFE && high != 0xFFFF)
        return false;
    kind = high == 0xFFFE ? eShaderVertex : eShaderPixel;
    version = token & 0xFFFF;
    return true;
}

// "vs_3_0" / "ps_2_0": one digit each for major and minor.
bool ParseModel(std::string_view word, GfxShaderKind& kind, GfxShaderVersion& version)
{
    if (word.size() != 6 || word[2] != '_' || word[4] != '_')
        return false;
    if (word.substr(0, 2) == "vs")
        kind = eShaderVertex;
    else if (word.substr(0, 2) == "ps")
        kind = eShaderPixel;
    else
        return false;
    if (word[3] < '0' || word[3] > '9' || word[5] < '0' || word[5] > '9')
        return false;
    version = MakeShaderVersion(uint32_t(word[3] - '0'), uint32_t(word[5] - '0'));
    return true;
}

bool ReadGlslVersion(const GfxShaderCode& code, GfxShaderKind& kind, GfxShaderVersion& version)
{
    std::string_view text(static_cast<const char*>(code.mpData), code.mSize);
    constexpr std::string_view kPragma = "#pragma velmora_shader";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first);
        if (line.substr(0, kPragma.size()) != kPragma)
            continue;
        std::string_view rest = line.substr(kPragma.size());
        if (rest.empty() || (rest[0] != ' ' && rest[0] != '\t'))
            continue;
        size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return false;
        rest = rest.substr(start);
        // Stopping at '\r' lets files with CRLF line ends parse too.
        size_t stop = rest.find_first_of(" \t\r");
        return ParseModel(rest.substr(0, stop), kind, version);
    }
    return false;
}

} // namespace

bool GetShaderVersion(const GfxShaderCode& code, GfxShaderKind& kind, GfxShaderVersion& version)
{
    if (code.mpData == nullptr)
        return false;
    switch (code.mLanguage) {
    case eShaderBytecode: return ReadBytecodeVersion(code, kind, version);
    case eShaderGlsl: return ReadGlslVersion(code, kind, version);
    }
    return false;
}
