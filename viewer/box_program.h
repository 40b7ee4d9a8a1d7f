// The viewer's message boxes, shown by viewer-box: a small win16 program
// beside viewer.exe, so that the viewer itself loads no display and starts
// the client sooner. It is started at the first box and shows every box of
// the run, one after another (one automation script drives them all); each
// box is three NUL-terminated fields on its standard input (icon, caption,
// text), each answer a line on its standard output.
#pragma once

#include <sys/types.h>

#include <string>

#include "unique_fd.h"

namespace viewer {

enum class BoxIcon { Stop, Exclamation };

class BoxProgram {
public:
    // `interruptFd` readable ends a wait for an answer.
    explicit BoxProgram(int interruptFd) : interruptFd_(interruptFd) {}
    ~BoxProgram();
    BoxProgram(const BoxProgram&) = delete;
    BoxProgram& operator=(const BoxProgram&) = delete;

    // Shows the box and waits until it is answered. False, with `why`
    // empty when interrupted, when it was not shown or not answered.
    bool Show(BoxIcon icon, const std::string& caption, const std::string& text, std::string& why);

private:
    bool Start(std::string& why);
    void End();

    int interruptFd_;
    pid_t pid_ = -1;
    UniqueFd requests_, answers_;
    std::string pending_;  // answer text not yet a whole line
};

}  // namespace viewer
