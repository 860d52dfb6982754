#pragma once

namespace tessely {

// The running download of a note, as the note sees it. The download code implements
// it; the note only needs to stop it and wait for it. No thread is ever killed: a
// cancelled download ends on its own within a second.
class ImportTask {
public:
    virtual ~ImportTask() = default;
    virtual void RequestCancel() = 0;
    virtual void Wait() = 0;
};

}  // namespace tessely
