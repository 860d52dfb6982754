#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/CNoteItem.h"
#include "model/ImportTask.h"

namespace tessely {

class ArchiveReader;
class ArchiveWriter;

// Replaces attachment keys where they stand as whole addresses in a page or style sheet
// (between quotes, parentheses, "=", commas or blanks), never inside other words.
void RenameKeysInText(std::vector<char>& text, const std::map<std::string, std::string>& renamed);

// A note: a stored file (usually HTML) or a link to an outside file or address.
class CNote : public CNoteItem {
public:
    enum ImportState : std::int32_t {
        kNormal = 0,
        kQueued = 1,
        kImporting = 2,
        kFailed = 3,
        kCancelRequested = 4,
        kBeingDeleted = 5,
        kScheduled = 6
    };
    enum Storage : std::int32_t { kLink = 1, kStored = 2 };

    CNote();
    // A note whose date is given, such as one about to be read from a file.
    explicit CNote(std::uint32_t date);
    ~CNote() override;

    const std::string& Title() const { return m_title; }
    // Sets the title of a note no category holds yet; filed notes use Rename.
    void SetDetachedTitle(std::string title);

    // Re-keys the note in its parent's note map; 33017 when a sibling has that title.
    bool Rename(const std::string& newTitle);
    // Removes the note from its parent and destroys it. The note is gone on success.
    bool DeleteSelf();
    // Deep copy for the target notebook (or this one), with a new ID and today's date.
    std::unique_ptr<CNote> CopyTo(CTesselyDoc& target) const;
    void CountAttachmentUse() const;
    // Stops a running import and waits for its thread to end.
    bool StopImport();
    bool MatchKeywords(const std::vector<std::string>& keywords, bool inTitle, bool inRemark) const;

    void Read(ArchiveReader& ar, int schema);
    void Write(ArchiveWriter& ar) const;

    ImportState GetImportState() const { return static_cast<ImportState>(m_importState.load()); }
    void SetImportState(ImportState s) { m_importState.store(s); }

    std::string m_strExt;
    std::uint32_t m_date;  // seconds since 1970 UTC; the day the note was made
    std::vector<char> m_content;
    std::string m_source;
    std::uint32_t m_id = 0;
    std::int32_t m_storage = 0;
    std::int32_t m_sourceType = 0;
    std::vector<std::string> m_attachments;  // keys into the document's attachment map

    // Not stored.
    std::string m_workingFile;
    std::int32_t m_connectionFlag = 1;
    std::atomic<std::int32_t> m_deletionMark{0};
    std::int32_t m_captureFlag = 0;
    std::string m_errorText;
    std::unique_ptr<ImportTask> m_importTask;

private:
    friend class CNoteCata;
    std::string m_title;
    std::atomic<std::int32_t> m_importState{kNormal};
};

// Midnight (local time) of the day holding now, as seconds since 1970.
std::uint32_t LocalDayStart();

}  // namespace tessely
