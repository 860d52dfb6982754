#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CDocProtected.h"
#include "model/CNoteAttatch.h"
#include "model/CNoteCata.h"
#include "model/CTslDocInfo.h"
#include "model/MessageSink.h"

namespace tessely {

class ByteSource;
class ByteSink;
class ArchiveReader;

// One open notebook: its category tree, protection record and attachment table.
class CTesselyDoc {
public:
    using AttachmentMap = std::map<std::string, std::unique_ptr<CNoteAttatch>>;

    CTesselyDoc();
    ~CTesselyDoc();
    CTesselyDoc(const CTesselyDoc&) = delete;
    CTesselyDoc& operator=(const CTesselyDoc&) = delete;

    // Empty notebook: root category, protection record, attachment map.
    void OnNewDocument();

    // Reads a whole notebook. On failure the document is empty again and
    // ErrorText() names the problem; nothing half-read is kept.
    bool Read(ByteSource& source);
    // Writes the notebook in the current format; throws IoError when the sink fails.
    void Write(ByteSink& sink);
    const std::string& ErrorText() const { return m_errorText; }

    CNoteCata* Root() const { return m_root.get(); }
    CDocProtected& Protection() { return *m_protection; }
    const CDocProtected& Protection() const { return *m_protection; }
    // Callers that may run beside download threads hold Lock() while they use it.
    const AttachmentMap& Attachments() const { return m_attachments; }
    std::mutex& Lock() const { return m_lock; }

    std::uint32_t IdCounter() const { return m_idCounter; }
    // Gives out the next note ID.
    std::uint32_t NewNoteId();
    int FileVersion() const { return m_fileVersion; }
    CNote* FindNoteById(std::uint32_t id) const;

    // Attachment table.
    std::string MakeAttachmentKey(std::string_view fileName);
    CNoteAttatch* NewAttachment(const std::string& key, std::string source,
                                const std::vector<char>* data);
    bool AddAttachment(std::unique_ptr<CNoteAttatch> attachment);
    CNoteAttatch* FindAttachment(const std::string& key) const;
    // The key of an attachment captured from source, if any.
    std::optional<std::string> KeyForSource(const std::string& source) const;
    void PurgeAttachments();
    void RebuildSourceIndex();

    // Told by a category before it destroys a note.
    void OnNoteDeleted(CNote* note);
    std::vector<CNote*>& ImportList() { return m_importList; }

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    MessageSink& Messages() const { return *m_messages; }
    void SetMessageSink(MessageSink* sink);

    std::string m_text1;
    std::string m_text2;

private:
    void Reset();
    void ReadBody(ArchiveReader& ar);
    void ReadAttachmentEntries(ArchiveReader& ar);
    void AfterLoad();
    std::string FreeKey(const std::string& rest) const;
    void RebuildSourceIndexLocked();

    mutable std::mutex m_lock;
    std::unique_ptr<CNoteCata> m_root;
    std::unique_ptr<CDocProtected> m_protection;
    std::unique_ptr<CTslDocInfo> m_docInfo;
    AttachmentMap m_attachments;
    std::map<std::string, std::string> m_sourceIndex;
    std::uint32_t m_idCounter = 1;
    int m_fileVersion = 3;
    std::vector<CNote*> m_importList;
    bool m_modified = false;
    std::string m_errorText;
    SilentMessageSink m_silent;
    MessageSink* m_messages = &m_silent;
};

}  // namespace tessely
