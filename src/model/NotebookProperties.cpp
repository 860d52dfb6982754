/*
 * Gathers what the properties dialog shows from the document and, when the notebook's path names a
 * regular file, from statx, and writes the two edited texts back unless the notebook is
 * write-protected.
 */
#include "model/NotebookProperties.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "model/CTesselyDoc.h"

namespace tessely {

NotebookProperties ReadNotebookProperties(const CTesselyDoc& doc) {
    NotebookProperties p;
    p.text1 = doc.m_text1;
    p.text2 = doc.m_text2;
    p.editable = !doc.Protection().IsWriteProtected();
    p.noteCount = doc.Root()->CountNotes();
    // An unsaved notebook has no path: hasFile stays false and the size and times stay 0.
    if (doc.PathName().empty()) return p;
    struct statx st {};
    if (::statx(AT_FDCWD, doc.PathName().c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 ||
        !S_ISREG(st.stx_mode)) {
        return p;
    }
    p.hasFile = true;
    // Truncates: 2,999 bytes give 2.
    p.sizeKb = st.stx_size / 1000;
    p.modified = st.stx_mtime.tv_sec;
    // Not every file system records a birth time; the last change is the nearest.
    p.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec;
    return p;
}

bool ApplyNotebookProperties(CTesselyDoc& doc, const std::string& text1, const std::string& text2) {
    if (doc.Protection().IsWriteProtected()) return false;
    // Unchanged texts succeed without marking the notebook modified.
    if (doc.m_text1 == text1 && doc.m_text2 == text2) return true;
    doc.m_text1 = text1;
    doc.m_text2 = text2;
    doc.SetModifiedFlag(true);
    return true;
}

}  // namespace tessely
