#pragma once
#include <chrono>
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
#include "model/DocumentViews.h"
#include "model/FileUtil.h"
#include "model/MessageSink.h"
#include "model/NotebookLock.h"
#include "model/PasswordPrompt.h"

namespace tessely {

class ByteSource;
class ByteSink;
class ArchiveReader;
class ContentReader;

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
    // Opens a ".tsl" file; an opening-protected notebook needs prompt to succeed.
    // Failures are shown (33085 wrong extension, 33266 unreadable, 33268 in use by
    // another writer) and give false. The document keeps the notebook's writers' lock
    // while it lives, taken before reading so that no other writer's change slips in
    // between the read and a later save.
    bool OnOpenDocument(const std::string& path, PasswordPrompt* prompt);
    // Saves so that a failure leaves the old file whole; 33267 and false on failure.
    // Saving to another file takes that file's lock first (33268 when it is busy). A file
    // that another program changed since it was read or saved here is not written over
    // without asking: overwrite, save as another file, or reload it (33270).
    bool OnSaveDocument(const std::string& path);
    // Whether the notebook's file is no longer the version read or saved here: another
    // program (a sync tool, an editor) wrote it. A file that is gone has not changed.
    bool ChangedOnDisk() const;
    // True once for each new version on disk, for a window that offers to reload it.
    bool TakeDiskChangeToOffer();
    // How long opening or saving waits for another writer of the notebook.
    static constexpr std::chrono::milliseconds kFileLockWait{1000};
    const std::string& PathName() const { return m_pathName; }
    // The file name without folder and extension ("NewTSL" before the first save),
    // with " *" while modified.
    std::string Title() const;
    // Before a window closes: stop running imports, purge, ask to save.
    bool CanCloseFrame();
    // Asks whether to save a modified notebook; false when the user cancels or the
    // save fails.
    bool SaveModified();

    // Reads a whole notebook. On failure the document is empty again and
    // ErrorText() names the problem; nothing half-read is kept. A content reader takes
    // the notes' content instead of the notes: such a document is for reading only.
    bool Read(ByteSource& source, ContentReader* contentReader = nullptr);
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
    // Files data captured from source under a key made from fileName, in one step
    // under the lock, so that two download threads never take the same key. When
    // source was captured already, that attachment's key is returned instead.
    std::string AddCapturedAttachment(std::string_view fileName, const std::string& source,
                                      std::vector<char>&& data);
    CNoteAttatch* FindAttachment(const std::string& key) const;
    // The key of an attachment captured from source, if any.
    std::optional<std::string> KeyForSource(const std::string& source) const;
    void PurgeAttachments();
    void RebuildSourceIndex();

    // Told by a category before it destroys a note.
    void OnNoteDeleted(CNote* note);
    std::vector<CNote*>& ImportList() { return m_importList; }

    bool IsModified() const { return m_modified; }
    // Ignores a request to set the flag while the notebook is write-protected.
    void SetModifiedFlag(bool modified = true);
    // Sets the flag even under write protection: used after the protection changed.
    void MarkModifiedAlways(bool modified = true);

    // Views.
    void SetTreeView(TreeViewLink* view) { m_tree = view; }
    void SetListView(ListViewLink* view) { m_list = view; }
    void SetWindow(NotebookWindowLink* window) { m_window = window; }
    void AddDeletionListener(DeletionListener* listener) {
        m_deletionListeners.push_back(listener);
    }
    void RemoveDeletionListener(DeletionListener* listener) {
        std::erase(m_deletionListeners, listener);
    }
    // Called by the objects before they are destroyed.
    void BeforeDelete(const CNoteItem* item);
    void BeforeEmpty(const CNoteCata* category);

    // Removes a note or category with its items in the views, and marks the change.
    void DeleteItem(CNoteItem* item);
    void RefreshNote(CNote* note);
    CNoteCata* TargetCategory();

    // Imports started whose end has not been handled yet.
    int m_runningImports = 0;
    // Stops every running import; true when all stopped.
    bool StopAllImports();

    MessageSink& Messages() const { return *m_messages; }
    void SetMessageSink(MessageSink* sink);

    std::string m_text1;
    std::string m_text2;
    // Name of the notebook's folder in the working area, fixed on first use.
    std::string m_workingFolderName;

private:
    void Reset();
    void UpdateTitle();
    std::string BaseTitle() const;
    void ReadBody(ArchiveReader& ar);
    void ReadAttachmentEntries(ArchiveReader& ar);
    void AfterLoad();
    std::string FreeKey(const std::string& rest) const;
    static std::string KeyRest(std::string_view fileName);
    void RebuildSourceIndexLocked();
    bool TakeFileLock(const std::string& path);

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
    std::string m_pathName;
    std::string m_errorText;
    NotebookLock m_fileLock;
    // The file's version as read or last saved here, and the version last offered to reload.
    std::optional<FileStamp> m_diskStamp;
    std::optional<FileStamp> m_offeredStamp;
    TreeViewLink* m_tree = nullptr;
    ListViewLink* m_list = nullptr;
    NotebookWindowLink* m_window = nullptr;
    std::vector<DeletionListener*> m_deletionListeners;
    SilentMessageSink m_silent;
    MessageSink* m_messages = &m_silent;
};

}  // namespace tessely
