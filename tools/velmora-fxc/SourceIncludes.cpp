/*
 * Joins a source file and the files it includes into one text, remembering where each line came
 * from. ExpandIncludes fixes the root folder and starts an Expander, whose Add copies a file line
 * by line and hands include lines to Include, which checks the name and calls Add again. Every
 * line copied adds one entry to mOrigins, and ExpandedSource::Locate uses these to turn a line
 * number of the joined text back into a file and line.
 */
#include "SourceIncludes.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Deeper nesting than this is a mistake, not a design.
constexpr int kMaxDepth = 16;

// Resolves links and ".." parts, so that one file has one spelling and paths can be compared as
// text. Empty when the path does not resolve.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The quoted name of an include line; false for any other line.
bool IncludeName(const std::string& line, std::string& name, bool& malformed)
{
    // malformed has meaning only with a true result, and name is not set in that case.
    malformed = false;
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return false;
    at = line.find_first_not_of(" \t", at + 7);
    const size_t close = at == std::string::npos ? at : line.find('"', at + 1);
    // Only blanks may follow the closing quote; angle brackets or a trailing comment make the line
    // malformed.
    if (at == std::string::npos || line[at] != '"' || close == std::string::npos ||
        line.find_first_not_of(" \t", close + 1) != std::string::npos) {
        malformed = true;
        return true;
    }
    name = line.substr(at + 1, close - at - 1);
    return true;
}

struct Expander {
    std::string mRoot; // the real path of the top source's folder
    // The files being read now, outermost first. A failure leaves entries behind, so an Expander
    // serves one expansion.
    std::vector<std::string> mStack;
    // Every file added so far, including those already finished.
    std::vector<std::string> mTaken;
    ExpandedSource& mOut;

    // Opens the file by its real path but names it in messages and origins as it was written.
    bool Add(const std::string& real, const std::string& shown, std::string& error)
    {
        std::string text;
        if (!ReadTextFile(real, text)) {
            error = "cannot read \"" + shown + "\"";
            return false;
        }
        mStack.push_back(real);
        mTaken.push_back(real);
        std::istringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string here = shown + ":" + std::to_string(number);
            std::string name;
            bool malformed = false;
            if (!IncludeName(line, name, malformed)) {
                // Text and origin must grow together, one line each, or Locate would point at the
                // wrong place. The include line itself adds neither.
                mOut.mText += line + "\n";
                mOut.mOrigins.push_back(here);
                continue;
            }
            if (malformed || name.empty()) {
                error = here + ": #include takes one name in double quotes";
                return false;
            }
            if (!Include(name, here, error))
                return false;
        }
        mStack.pop_back();
        return true;
    }

    bool Include(const std::string& name, const std::string& here, std::string& error)
    {
        if (name[0] == '/') {
            error = here + ": \"" + name + "\" is not a name inside the source folder";
            return false;
        }
        // Names start from the top source's folder, not the including file's: with root /fx,
        // "b.glsl" inside lib/a.glsl means /fx/b.glsl.
        const std::string real = RealPath(mRoot + "/" + name);
        if (real.empty()) {
            error = here + ": cannot read \"" + name + "\"";
            return false;
        }
        // Compares resolved paths, so ".." and links are judged by where they lead. The slash
        // matters: without it, /fx2/a.glsl would pass for a file under /fx.
        if (real.compare(0, mRoot.size() + 1, mRoot + "/") != 0) {
            error = here + ": \"" + name + "\" is outside the source folder";
            return false;
        }
        // Must come before the search of mTaken, which also holds the open files and would
        // silently skip a cycle.
        for (const std::string& open : mStack)
            if (open == real) {
                error = here + ": \"" + name + "\" includes itself";
                return false;
            }
        // A file enters the text once; including it again adds nothing and is no error.
        for (const std::string& taken : mTaken)
            if (taken == real)
                return true;
        // The top source counts too, so 16 files may be open at once and a 17th is refused.
        if (int(mStack.size()) >= kMaxDepth) {
            error = here + ": includes nested deeper than " + std::to_string(kMaxDepth);
            return false;
        }
        return Add(real, name, error);
    }
};

} // namespace

bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    // An empty file succeeds with empty text, since inserting nothing sets the fail bit on out and
    // not on in.
    return bool(in) || in.eof();
}

std::string ExpandedSource::Locate(const std::string& error) const
{
    const size_t colon = error.find(':');
    if (colon == std::string::npos || colon == 0)
        return error;
    char* end = nullptr;
    const long line = std::strtol(error.c_str(), &end, 10);
    // The number must reach exactly to the first colon, so other messages containing a colon are
    // not rewritten.
    if (end != error.c_str() + colon || line < 1 || size_t(line) > mOrigins.size())
        return error;
    return mOrigins[size_t(line - 1)] + error.substr(colon);
}

bool ExpandIncludes(const std::string& path, ExpandedSource& out, std::string& error)
{
    out = ExpandedSource();
    // The Expander writes straight into out, so after a failure out holds the lines joined up to
    // that point.
    Expander expander{RealPath(FolderOf(path)), {}, {}, out};
    const std::string real = RealPath(path);
    if (expander.mRoot.empty() || real.empty()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    return expander.Add(real, path, error);
}
