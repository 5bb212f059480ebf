#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// What one library's install function put in place (seams, rows), so that
// its uninstall takes it out again in reverse order and puts back what was
// there before. Installs nest: each uninstall undoes the latest install.
// Types a library registers stay registered. Main thread only.
class LibraryInstall {
public:
    // Starts an install and installs each implementation into its seam.
    template <class... T>
    void Install(T&... implementations)
    {
        mMarks.push_back(mUndo.size());
        (Seam(implementations), ...);
    }

    // One more seam for the running install.
    template <class T>
    void Seam(T& implementation)
    {
        auto* previous = T::Install(&implementation);
        mUndo.push_back([previous] { T::Install(previous); });
    }

    // Something else the uninstall undoes (a row taken out again).
    void OnUninstall(std::function<void()> undo) { mUndo.push_back(std::move(undo)); }

    // Undoes the latest install; nothing when there is none.
    void Uninstall()
    {
        if (mMarks.empty())
            return;
        const size_t mark = mMarks.back();
        mMarks.pop_back();
        while (mUndo.size() > mark) {
            std::function<void()> undo = std::move(mUndo.back());
            mUndo.pop_back();
            undo();
        }
    }

private:
    std::vector<std::function<void()>> mUndo;
    std::vector<size_t> mMarks;
};
