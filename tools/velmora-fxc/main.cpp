// velmora-fxc: builds the effect binaries (".z6fxb") of one effect type from
// its GLSL source. For every feature set and quality level the source ships,
// it makes one variant per variance set the engine's validation keeps (of the
// variance bits the source handles), lays out each stage's parameters in
// registers and sampler stages, checks every program the device would
// compile with glslang, and only then writes the files through the engine's
// own writer. Errors: lines on stderr naming the cause, exit status 1, no file
// written.
//     velmora-fxc [--glslang PATH] [--stamp FILE] SOURCE.glsl OUT_FOLDER
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "EffectSource.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/os/PosixError.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/selection/EffectBinaryName.h"
#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "SourceIncludes.h"
#include "StageProgram.h"

extern char** environ;

namespace {

// The shader platform kind our variants are made for: the one of the full
// array sizes (sSHParam 8, 22 bones).
constexpr int kPlatform = 0;
constexpr int32_t kFormatVersion = 1;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-fxc: %s\n", message.c_str());
    return 1;
}

struct Binary {
    std::string mName;
    std::unique_ptr<Z6EffectBinary> mpBinary;
};

// The macros a variant's source sees: its stage, the quality suffix and the
// tags of its effect features and variance.
std::set<std::string> Macros(const char* stage, int quality, uint32_t features, uint32_t variance)
{
    std::set<std::string> macros = {stage, GetEffectQualitySuffix(quality)};
    for (const EffectTag& tag : GetEffectFeatureTags())
        if (features & tag.mBit)
            macros.insert(tag.mTag);
    for (const EffectTag& tag : GetEffectVarianceTags())
        if (variance & tag.mBit)
            macros.insert(tag.mTag);
    return macros;
}

// Every program glslang checks, once per distinct text, with the first
// variant that has it. The texts are those the variants store (they live as
// long as the binaries), wrapped as the device wraps them when written out.
struct Checks {
    std::unordered_map<std::string_view, std::string> mVertex, mPixel;
    void Add(GfxShaderKind kind, const BinaryBuffer& text, const std::string& variant)
    {
        (kind == eShaderVertex ? mVertex : mPixel)
            .emplace(std::string_view(static_cast<const char*>(text.GetData()), size_t(text.GetSize())), variant);
    }
};

// The source's text read once for every variant made of it.
struct PreparedSource {
    const EffectSource& mSource;
    const ExpandedSource& mExpanded;
    ConditionalText mConditions;
    std::unique_ptr<StageLines> mpLines;
};

bool BuildVariant(const PreparedSource& prepared, int quality, uint32_t features, uint32_t variance, Binary& binary,
                  Checks& checks, std::string& error)
{
    const EffectSource& source = prepared.mSource;
    auto variant = std::make_unique<Z6EffectBinaryDataGlsl>();
    variant->mPlatform = kPlatform;
    variant->mVariance = variance;
    Z6EffectBinaryDataCg::Pass& pass = *variant->mPasses.AddDefault();
    // The pass forces only the states its source names; the draw's own
    // block holds for the rest.
    pass.mStateBlock = Z6RenderStateBlock();
    pass.mStateMask = Z6RenderStateBlock();
    for (const EffectSource::State& state : source.mPassStates) {
        pass.mStateBlock.SetRenderState(state.mField, state.mValue);
        pass.mStateMask.MarkField(state.mField);
    }
    char label[64];
    std::snprintf(label, sizeof(label), " variant %08x", variance);
    std::vector<bool> kept;
    for (GfxShaderKind kind : {eShaderVertex, eShaderPixel}) {
        const char* stage = kind == eShaderVertex ? "VERTEX" : "PIXEL";
        StageProgram program;
        if (!prepared.mConditions.Resolve(Macros(stage, quality, features, variance), kept, error) ||
            !MakeStageProgram(kind, *prepared.mpLines, kept, kPlatform, program, error)) {
            error = binary.mName + label + " (" + stage + "), " + prepared.mExpanded.Locate(error);
            return false;
        }
        BinaryBuffer& text = kind == eShaderVertex ? pass.mVertexProgram : pass.mFragmentProgram;
        text.SetData(int(program.mText.size()), program.mText.data());
        auto& locations = kind == eShaderVertex ? pass.mVertexParameters : pass.mFragmentParameters;
        for (const StageProgram::Location& location : program.mLocations) {
            locations.Add({location.mParameter, location.mLocation});
            pass.mParameters.Add(location.mParameter);
        }
        if (kind == eShaderVertex)
            pass.mVertexDecl.mStreamFlags = program.mStreamFlags;
        checks.Add(kind, text, binary.mName + label);
    }
    pass.mNeededInterface = GroupsUsed(pass.mParameters);
    variant->mParameters.Union(pass.mParameters);
    binary.mpBinary->AddVariant(variant.release());
    return true;
}

// The binaries of one shipped feature set at one level; none when the
// validated features name a binary made already.
bool BuildBinaries(const PreparedSource& prepared, std::vector<Binary>& binaries, Checks& checks, std::string& error)
{
    const EffectSource& source = prepared.mSource;
    const EffectTypeInfo& info = *GetEffectTypeInfo(source.mType);
    const uint32_t free = info.mAllowedVariance & source.mHandledVariance;
    std::vector<uint32_t> bits;
    for (uint32_t bit = 1; bit; bit <<= 1)
        if (free & bit)
            bits.push_back(bit);
    for (uint32_t shipped : source.mShippedFeatures)
        for (int quality : source.mQualityLevels) {
            if (quality > info.mLowestQuality)
                continue;
            uint32_t features = shipped, none = 0;
            ValidateEffectFeatures(source.mType, quality, features, none);
            Binary binary;
            binary.mName = GetEffectBinaryName(source.mType, features, quality).c_str();
            bool made = false;
            for (const Binary& b : binaries)
                made |= b.mName == binary.mName;
            if (made)
                continue;
            binary.mpBinary = std::make_unique<Z6EffectBinary>();
            binary.mpBinary->mVersion = kFormatVersion;
            binary.mpBinary->mEffectType = source.mType;
            binary.mpBinary->mEffectFeatures = features;
            binary.mpBinary->mEffectTechnique = quality;
            // Each set of the free bits that validation keeps as it is.
            for (uint32_t subset = 0; subset < (1u << bits.size()); ++subset) {
                uint32_t variance = 0;
                for (size_t i = 0; i < bits.size(); ++i)
                    if (subset & (1u << i))
                        variance |= bits[i];
                uint32_t a = features, b = variance;
                ValidateEffectFeatures(source.mType, quality, a, b);
                if (b != variance || !IsEffectVarianceValid(source.mType, quality, a, b))
                    continue;
                if (!BuildVariant(prepared, quality, a, b, binary, checks, error))
                    return false;
            }
            binaries.push_back(std::move(binary));
        }
    return true;
}

// Runs glslang over every distinct program in one go; false with its report.
bool CheckWithGlslang(const std::string& glslang, const Checks& checks, std::string& error)
{
    char folder[] = "/tmp/velmora-fxc.XXXXXX";
    if (!::mkdtemp(folder)) {
        error = "cannot make a scratch folder for glslang";
        return false;
    }
    std::vector<std::string> files;
    std::map<std::string, std::string> variantOf;
    int n = 0;
    for (const auto* programs : {&checks.mVertex, &checks.mPixel})
        for (const auto& [text, variant] : *programs) {
            const bool vertex = programs == &checks.mVertex;
            const std::string file = std::string(folder) + "/" + std::to_string(n++) + (vertex ? ".vert" : ".frag");
            std::ofstream(file, std::ios::binary) << GLShaderSource::Wrap(vertex ? eShaderVertex : eShaderPixel, text);
            files.push_back(file);
            variantOf[file] = variant;
        }
    const std::string log = std::string(folder) + "/glslang.log";
    std::vector<char*> argv = {const_cast<char*>(glslang.c_str())};
    for (std::string& file : files)
        argv.push_back(file.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    const bool spawned = posix_spawnp(&pid, glslang.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (spawned)
        ::waitpid(pid, &status, 0);
    std::string report;
    ReadTextFile(log, report);
    for (const std::string& file : files)
        std::remove(file.c_str());
    std::remove(log.c_str());
    ::rmdir(folder);
    if (!spawned) {
        error = "cannot run \"" + glslang + "\"";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    // glslang names each file before its errors: name the variant instead.
    std::istringstream lines(report);
    error = "glslang refused a program:";
    std::string current;
    for (std::string line; std::getline(lines, line);) {
        auto it = variantOf.find(line);
        if (it != variantOf.end()) {
            current = it->second + " (" +
                      (line.size() > 5 && line.substr(line.size() - 5) == ".vert" ? "VERTEX" : "PIXEL") + ")";
            continue;
        }
        if (!line.empty())
            error += "\n  " + current + ": " + line;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string glslang = "glslangValidator", stamp;
    int at = 1;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        if (std::strcmp(argv[at], "--glslang") == 0)
            glslang = argv[at + 1];
        else if (std::strcmp(argv[at], "--stamp") == 0)
            stamp = argv[at + 1];
        else
            return Fail(std::string("unknown option \"") + argv[at] + "\"");
    }
    if (argc - at != 2)
        return Fail("usage: velmora-fxc [--glslang PATH] [--stamp FILE] SOURCE.glsl OUT_FOLDER");
    const std::string in = argv[at], out = argv[at + 1];
    std::string error;
    ExpandedSource expanded;
    if (!ExpandIncludes(in, expanded, error))
        return Fail(error);
    EffectSource source;
    if (!ParseEffectSource(expanded.mText, source, error))
        return Fail(expanded.Locate(error));
    PreparedSource prepared{source, expanded, {}, nullptr};
    if (!prepared.mConditions.Read(source.mText, error))
        return Fail(expanded.Locate(error));
    prepared.mpLines = std::make_unique<StageLines>(prepared.mConditions.Lines());
    std::vector<Binary> binaries;
    Checks checks;
    if (!BuildBinaries(prepared, binaries, checks, error))
        return Fail(in + ": " + error);
    if (!CheckWithGlslang(glslang, checks, error))
        return Fail(in + ": " + error);

    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot write effect files without the cipher key: " + keyProblem);
    for (Binary& binary : binaries) {
        const std::string path = out + "/" + binary.mName;
        tool_support::ToolFolderEngine engine(path);
        PosixError::SetLast(0);
        if (!MetaStream::WriteObjectFile(engine.EnginePath(), binary.mpBinary.get(),
                                         GetMetaClassDescription<Z6EffectBinary>()))
            return Fail("cannot write \"" + path + "\": " + tool_support::LastFileErrorCause());
    }
    if (!stamp.empty() && !(std::ofstream(stamp) << binaries.size() << " effect files\n"))
        return Fail("cannot write \"" + stamp + "\"");
    return 0;
}
