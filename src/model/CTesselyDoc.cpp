/*
 * Holds one notebook in memory and moves it to and from files. Opening takes the notebook's
 * writers' lock and records the file's stamp, then calls Read. Read empties the document, parses a
 * layout chosen by the header version (older files store records directly, version 3 tags each
 * one), and restores the ID counter and import list; any failure empties the document again.
 * Saving writes the version-3 layout atomically, and asks first when the file changed on disk
 * since it was read. Attachments live in a key-ordered map guarded by m_lock, with a source-to-key
 * index so that one captured source is filed once.
 */
#include "model/CTesselyDoc.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/FileUtil.h"

namespace tessely {

namespace {
// Stored after one leading byte of the file: HasHeader compares it from offset 1, and
// HeaderVersion reads the two characters after it, at offsets 16 and 17.
constexpr std::string_view kHeaderText = "TSLFILEVERSION:";
// Write emits it as two digits: "0" followed by 3 gives "TSLFILEVERSION:03", which HeaderVersion
// reads back as 3.
constexpr int kWrittenVersion = 3;
constexpr std::uint32_t kMinAttachmentEntry = 1 + 2 + 4;
// Attachment keys become file names: keep them well below any file-name limit.
constexpr std::size_t kMaxKeyStem = 100;
// Counts the dot, so ".jpeg" (5 bytes) is kept. A longer suffix stays part of the stem and is cut
// along with it.
constexpr std::size_t kMaxKeyExtension = 16;

// A peek shorter than 16 bytes cannot hold the text, so it means there is no header.
bool HasHeader(const char* head, std::size_t n) {
    return n >= 1 + kHeaderText.size() &&
           std::memcmp(head + 1, kHeaderText.data(), kHeaderText.size()) == 0;
}

// The two characters after the header text, read as a C decimal conversion:
// non-digits give 0.
int HeaderVersion(const char* head, std::size_t n) {
    // The third zero ends the string for strtol. When the peek stops before offset 17, the missing
    // digit stays 0, which also ends the string.
    char digits[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 2 && 16 + i < n; ++i) digits[i] = head[16 + i];
    return static_cast<int>(std::strtol(digits, nullptr, 10));
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string s, std::size_t max) {
    if (s.size() <= max) return s;
    // s[max] exists because size > max. Stepping back over continuation bytes (10xxxxxx) lands on
    // the lead byte of the split character, which is dropped with it. Example: max 100 and a
    // two-byte character at 99–100 give end 99, so 99 bytes are kept.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}
}  // namespace

// Starts as an empty notebook, so Root() and Protection() are usable at once.
CTesselyDoc::CTesselyDoc() { OnNewDocument(); }

CTesselyDoc::~CTesselyDoc() { Reset(); }

// Null puts back the built-in silent sink, so Messages() never dereferences null.
void CTesselyDoc::SetMessageSink(MessageSink* sink) { m_messages = sink ? sink : &m_silent; }

void CTesselyDoc::Reset() {
    if (m_root) {
        // Listeners hear BeforeClose only while a tree exists. The copy lets a listener unregister
        // itself during the call.
        for (DeletionListener* listener : std::vector(m_deletionListeners))
            listener->BeforeClose(this);
        m_root->DeleteContents(false);
    }
    m_importList.clear();
    {
        // Attachments may be touched beside download threads, so they are cleared under the lock.
        std::lock_guard guard(m_lock);
        m_attachments.clear();
        m_sourceIndex.clear();
    }
    m_root.reset();
    m_protection.reset();
    m_docInfo.reset();
    m_text1.clear();
    m_text2.clear();
    // NewNoteId pre-increments, so the first note of a new notebook gets ID 2.
    m_idCounter = 1;
    m_fileVersion = kWrittenVersion;
    m_modified = false;
}

void CTesselyDoc::OnNewDocument() {
    // Reset runs first, so listeners see the old tree close before a new one replaces it.
    Reset();
    m_docInfo = std::make_unique<CTslDocInfo>();
    m_root = std::make_unique<CNoteCata>();
    m_root->SetDocument(this);
    m_protection = std::make_unique<CDocProtected>();
}

std::uint32_t CTesselyDoc::NewNoteId() { return ++m_idCounter; }

bool CTesselyDoc::Read(ByteSource& source, ContentReader* contentReader) {
    // Starts from an empty document, so nothing from an earlier notebook mixes into what is read.
    OnNewDocument();
    m_errorText.clear();
    try {
        ArchiveReader ar(source, this);
        ar.SetContentReader(contentReader);
        ReadBody(ar);
        AfterLoad();
        return true;
    } catch (const ArchiveError& e) {
        m_errorText = std::string("malformed notebook: ") + e.what();
    } catch (const IoError& e) {
        m_errorText = std::string("read error: ") + e.what();
    } catch (const std::bad_alloc&) {
        m_errorText = "not enough memory to read the notebook";
    } catch (const std::exception& e) {
        m_errorText = e.what();
    }
    // Drops the half-read tree, attachments and counter. m_errorText survives because neither
    // Reset nor OnNewDocument clears it.
    OnNewDocument();
    return false;
}

void CTesselyDoc::ReadBody(ArchiveReader& ar) {
    char head[20];
    // Peek does not consume, so a present header is then read in full by ReadString.
    std::size_t n = ar.Peek(head, sizeof head);
    bool hasHeader = HasHeader(head, n);
    // A file without the header text counts as version 1. Non-digits after the text give 0, which
    // also takes the older layout below.
    int version = hasHeader ? HeaderVersion(head, n) : 1;
    if (hasHeader) {
        ar.ReadString();
        m_idCounter = ar.ReadDword();
        // DocInfo is an empty record: only its class tag is in the file.
        ar.ReadNewObject(ArchiveClass::DocInfo);
    }
    // Versions 0 to 2 store the root and protection records without class tags and have no map tag
    // before the attachment entries. Version 3 and above tag each of these.
    if (version <= 2) {
        m_root->Read(ar, kDirectRecord);
        m_protection->Read(ar, kDirectRecord);
        ReadAttachmentEntries(ar);
    } else {
        m_root->Read(ar, ar.ReadNewObject(ArchiveClass::NoteCata));
        m_protection->Read(ar, ar.ReadNewObject(ArchiveClass::DocProtected));
        ar.ReadNewObject(ArchiveClass::MapStringToOb);
        ReadAttachmentEntries(ar);
    }
    m_text1 = ar.ReadString();
    m_text2 = ar.ReadString();
    // The next save would drop whatever follows, so a file with more is not ours to shorten.
    if (ar.Remaining() > 0) {
        ar.Fail(ArchiveError::Kind::Malformed,
                std::to_string(ar.Remaining()) + " bytes follow the end of the notebook");
    }
    // Recorded only once the whole body parsed; Write sets it back to the written version.
    m_fileVersion = version;
    // Older files get their source index built from the attachments just read.
    if (version <= 2) RebuildSourceIndex();
}

void CTesselyDoc::ReadAttachmentEntries(ArchiveReader& ar) {
    // Each entry is a key string, an attachment class tag, then the attachment record.
    for (std::uint32_t n = ar.ReadCount(kMinAttachmentEntry); n > 0; --n) {
        std::string key = ar.ReadString();
        ar.ReadNewObject(ArchiveClass::NoteAttatch);
        auto attachment = std::make_unique<CNoteAttatch>();
        attachment->Read(ar);
        // Set after Read, so the key read just before the record wins over anything Read stores.
        attachment->SetKey(key);
        std::lock_guard guard(m_lock);
        // A repeated key replaces the earlier entry.
        m_attachments[key] = std::move(attachment);
    }
}

void CTesselyDoc::AfterLoad() {
    m_root->SetDocument(this);
    // Example: a stored counter of 5 and a note with ID 9 raise the counter to 9, so NewNoteId
    // next gives 10.
    std::uint32_t highest = 0;
    m_root->ForEachNote([&](const CNote& note) {
        highest = std::max(highest, note.m_id);
        // Notes read back as scheduled rejoin the import list.
        if (note.GetImportState() == CNote::kScheduled) {
            m_importList.push_back(const_cast<CNote*>(&note));
        }
    });
    // A counter behind the IDs in use would hand out an ID twice.
    m_idCounter = std::max(m_idCounter, highest);
}

// Writes the version-3 layout ReadBody parses: header, ID counter, the tag-only DocInfo, the
// tagged root and protection, the map tag, counted key/tag/record entries, then the two strings. A
// sink failure throws before m_fileVersion changes.
void CTesselyDoc::Write(ByteSink& sink) {
    ArchiveWriter ar(sink);
    std::string header(kHeaderText);
    header += "0" + std::to_string(kWrittenVersion);
    ar.WriteString(header);
    ar.WriteDword(m_idCounter);
    ar.WriteNewObject(ArchiveClass::DocInfo);
    ar.WriteNewObject(ArchiveClass::NoteCata);
    m_root->Write(ar);
    ar.WriteNewObject(ArchiveClass::DocProtected);
    m_protection->Write(ar);
    ar.WriteNewObject(ArchiveClass::MapStringToOb);
    {
        // Held so that no attachment is added between the count and the entries.
        std::lock_guard guard(m_lock);
        ar.WriteCount(static_cast<std::uint32_t>(m_attachments.size()));
        for (const auto& [key, attachment] : m_attachments) {
            ar.WriteString(key);
            ar.WriteNewObject(ArchiveClass::NoteAttatch);
            attachment->Write(ar);
        }
    }
    ar.WriteString(m_text1);
    ar.WriteString(m_text2);
    // A notebook read from an older file counts as current format once written.
    m_fileVersion = kWrittenVersion;
}

CNote* CTesselyDoc::FindNoteById(std::uint32_t id) const {
    CNote* found = nullptr;
    // Visits every note and keeps the first match. The result is null when no note has the ID.
    m_root->ForEachNote([&](const CNote& note) {
        if (!found && note.m_id == id) found = const_cast<CNote*>(&note);
    });
    return found;
}

// Caller holds m_lock. Example with rest "img.png": "tslimg.png" if free, otherwise
// "tsl-1img.png", "tsl-2img.png" and so on.
std::string CTesselyDoc::FreeKey(const std::string& rest) const {
    std::string key = "tsl" + rest;
    for (unsigned long i = 1; m_attachments.count(key); ++i) {
        key = "tsl-" + std::to_string(i) + rest;
    }
    return key;
}

// The part of a key after "tsl": the file name of fileName, made safe as a file
// name and as a URL reference, of bounded length with its extension kept.
std::string CTesselyDoc::KeyRest(std::string_view fileName) {
    std::string name;
    for (char c : fileName) {
        // Line breaks and NULs are dropped, not replaced.
        if (c != '\r' && c != '\n' && c != '\0') name += c;
    }
    // Only the last path component, whichever separator the source used.
    auto cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    // Removing a leading "tsl" lets a key passed back in, as AddAttachment does, get one prefix
    // rather than two. For example, "tslfoo.png" becomes "foo.png", and FreeKey makes it
    // "tslfoo.png" again.
    if (name.compare(0, 3, "tsl") == 0) name.erase(0, 3);
    for (char& c : name) {
        auto u = static_cast<unsigned char>(c);
        // Control bytes and characters with meaning in paths or URLs become '_'. Bytes 0x80 and
        // above pass, so UTF-8 names stay intact.
        if (u < 0x20 || u == 0x7F ||
            std::string_view(" ?#%\"'<>&:|*").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    std::string extension;
    // Example: "C:\pics\my photo.jpg" reaches here as "my_photo.jpg", giving the stem "my_photo"
    // and the extension ".jpg".
    auto dot = name.rfind('.');
    if (dot != std::string::npos && name.size() - dot <= kMaxKeyExtension) {
        extension = name.substr(dot);
        name.resize(dot);
    }
    // Only the stem is cut, so the result is at most 100 + 16 bytes before FreeKey's prefix.
    return CutUtf8(std::move(name), kMaxKeyStem) + extension;
}

std::string CTesselyDoc::MakeAttachmentKey(std::string_view fileName) {
    // KeyRest touches no shared state, so it runs before the lock is taken.
    std::string rest = KeyRest(fileName);
    std::lock_guard guard(m_lock);
    // The key is free when returned but not reserved; another thread may take it before the caller
    // files under it.
    return FreeKey(rest);
}

std::string CTesselyDoc::AddCapturedAttachment(std::string_view fileName, const std::string& source,
                                               std::vector<char>&& data) {
    std::string rest = KeyRest(fileName);
    std::lock_guard guard(m_lock);
    // A source already captured returns its existing key and leaves data unused. An index entry
    // whose key no longer names an attachment is ignored and overwritten below.
    if (auto it = m_sourceIndex.find(source);
        it != m_sourceIndex.end() && m_attachments.count(it->second)) {
        return it->second;
    }
    auto attachment = std::make_unique<CNoteAttatch>();
    // Choosing the key and inserting happen under one hold of the lock, so concurrent captures
    // never get the same key.
    std::string key = FreeKey(rest);
    attachment->SetKey(key);
    attachment->m_source = source;
    attachment->m_data = std::move(data);
    m_sourceIndex[source] = key;
    m_attachments[key] = std::move(attachment);
    return key;
}

CNoteAttatch* CTesselyDoc::NewAttachment(const std::string& key, std::string source,
                                         const std::vector<char>* data) {
    try {
        auto attachment = std::make_unique<CNoteAttatch>();
        // Any std::exception thrown here or below is shown as a generic failure and gives null.
        attachment->SetSource(std::move(source), data);
        attachment->SetKey(key);
        CNoteAttatch* raw = attachment.get();
        std::lock_guard guard(m_lock);
        // The key is used as given, not made unique; an attachment already under it is replaced.
        m_sourceIndex[raw->m_source] = key;
        m_attachments[key] = std::move(attachment);
        return raw;
    } catch (const std::exception&) {
        Messages().ShowMessage(msg::kGenericFailure);
        return nullptr;
    }
}

bool CTesselyDoc::AddAttachment(std::unique_ptr<CNoteAttatch> attachment) {
    // The attachment's current key is treated as a file name to derive a free one.
    std::string key = MakeAttachmentKey(attachment->Key());
    std::lock_guard guard(m_lock);
    // Another thread may have taken the key meanwhile.
    if (m_attachments.count(key)) key = FreeKey(key.substr(3));
    attachment->SetKey(key);
    m_sourceIndex[attachment->m_source] = key;
    m_attachments[key] = std::move(attachment);
    return true;
}

CNoteAttatch* CTesselyDoc::FindAttachment(const std::string& key) const {
    auto it = m_attachments.find(key);
    return it == m_attachments.end() ? nullptr : it->second.get();
}

std::optional<std::string> CTesselyDoc::KeyForSource(const std::string& source) const {
    std::lock_guard guard(m_lock);
    auto it = m_sourceIndex.find(source);
    if (it == m_sourceIndex.end()) return std::nullopt;
    return it->second;
}

// Caller holds m_lock. Map order is key order, so when two attachments share a source, the one
// with the later key is indexed.
void CTesselyDoc::RebuildSourceIndexLocked() {
    m_sourceIndex.clear();
    for (const auto& [key, attachment] : m_attachments) m_sourceIndex[attachment->m_source] = key;
}

void CTesselyDoc::RebuildSourceIndex() {
    std::lock_guard guard(m_lock);
    RebuildSourceIndexLocked();
}

void CTesselyDoc::PurgeAttachments() {
    std::lock_guard guard(m_lock);
    // Counts start at zero, so only uses found by RecountAttachmentUse keep an attachment. That
    // call runs while the non-recursive m_lock is held, so it must not lock it again.
    for (auto& [key, attachment] : m_attachments) attachment->m_refCount = 0;
    m_root->RecountAttachmentUse();
    bool removed = false;
    for (auto it = m_attachments.begin(); it != m_attachments.end();) {
        if (it->second->m_refCount == 0) {
            it = m_attachments.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // Rebuilt so that no source maps to an erased key.
    RebuildSourceIndexLocked();
    // Only an actual removal marks the notebook changed.
    if (removed) SetModifiedFlag(true);
}

void CTesselyDoc::BeforeDelete(const CNoteItem* item) {
    // The copy lets a listener unregister itself during the call.
    for (DeletionListener* listener : std::vector(m_deletionListeners))
        listener->BeforeDelete(item);
}

void CTesselyDoc::BeforeEmpty(const CNoteCata* category) {
    for (DeletionListener* listener : std::vector(m_deletionListeners))
        listener->BeforeEmpty(category);
}

void CTesselyDoc::OnNoteDeleted(CNote* note) {
    // Removes every entry for the note, so the import list keeps no pointer to it.
    std::erase(m_importList, note);
    if (m_tree) m_tree->DropNoteItems(note, false);
}

void CTesselyDoc::SetModifiedFlag(bool modified) {
    // A write-protected notebook refuses changes, so it never becomes modified.
    if (modified && m_protection && m_protection->IsWriteProtected()) return;
    MarkModifiedAlways(modified);
}

void CTesselyDoc::MarkModifiedAlways(bool modified) {
    // An unchanged flag causes no title update.
    if (m_modified == modified) return;
    m_modified = modified;
    UpdateTitle();
}

void CTesselyDoc::UpdateTitle() {
    if (m_window) m_window->TitleChanged(Title());
}

std::string CTesselyDoc::BaseTitle() const {
    if (m_pathName.empty()) return "NewTSL";
    // With no '/', rfind gives npos and npos + 1 is 0, so the whole path is kept. Example:
    // "/data/work.tsl" gives "work".
    std::string title = m_pathName.substr(m_pathName.rfind('/') + 1);
    if (auto dot = title.rfind('.'); dot != std::string::npos) title.resize(dot);
    return title;
}

std::string CTesselyDoc::Title() const { return m_modified ? BaseTitle() + " *" : BaseTitle(); }

namespace {
bool HasNotebookExtension(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    auto dot = name.rfind('.');
    // Needs a dot with exactly three characters after it. The comparison ignores case, so "A.TSL"
    // passes while "a.tsl2" and "tsl" fail.
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tsl";
}
}  // namespace

bool CTesselyDoc::OnOpenDocument(const std::string& path, PasswordPrompt* prompt) {
    if (!HasNotebookExtension(path)) {
        Messages().ShowMessage(msg::kWrongExtension);
        return false;
    }
    // Only a file that exists is locked before reading.
    if (::access(path.c_str(), F_OK) == 0 && !TakeFileLock(path)) return false;
    // Taken before reading: a change while we read shows as a change, never the reverse.
    std::optional<FileStamp> stamp = StampOf(path);
    FileSource source;
    std::string reason;
    if (!source.Open(path)) {
        reason = source.ErrorText();
    } else if (!Read(source)) {
        reason = m_errorText;
    }
    // Any failure gives the lock back, so another writer can open the file.
    if (!reason.empty()) {
        m_fileLock.Release();
        m_errorText = path + ": " + reason;
        Messages().ShowMessage(msg::kOpenFailed, MessageButtons::Ok, {path, reason});
        return false;
    }
    // An opening-protected notebook needs a prompt that allows it. Otherwise the contents read are
    // discarded and the lock is released.
    if (m_protection->IsOpenProtected() &&
        (!prompt || !prompt->AskToOpen(*m_protection, path.substr(path.rfind('/') + 1)))) {
        m_fileLock.Release();
        OnNewDocument();
        return false;
    }
    // The flag is set directly rather than through SetModifiedFlag, so write protection cannot
    // keep it set. UpdateTitle then shows the new name.
    m_pathName = path;
    m_diskStamp = stamp;
    m_offeredStamp.reset();
    m_modified = false;
    UpdateTitle();
    return true;
}

bool CTesselyDoc::ChangedOnDisk() const {
    // Having no recorded stamp counts as unchanged, and so does a file that is now missing.
    if (m_pathName.empty() || !m_diskStamp) return false;
    std::optional<FileStamp> now = StampOf(m_pathName);
    return now && *now != *m_diskStamp;
}

bool CTesselyDoc::TakeDiskChangeToOffer() {
    if (!ChangedOnDisk()) return false;
    std::optional<FileStamp> now = StampOf(m_pathName);
    // Example: read at stamp A, then the disk becomes B: the first call gives true and later calls
    // give false while B stays. A further change to C gives true again.
    if (now == m_offeredStamp) return false;
    m_offeredStamp = now;
    return true;
}

bool CTesselyDoc::TakeFileLock(const std::string& path) {
    // Already holding this path's lock, so there is nothing to wait for.
    if (m_fileLock.NotebookPath() == path) return true;
    NotebookLock lock;
    std::string error;
    // Waits up to kFileLockWait for another writer to let go.
    switch (lock.Acquire(path, kFileLockWait, error)) {
        case NotebookLock::Result::kTaken: m_fileLock = std::move(lock); return true;
        case NotebookLock::Result::kBusy:
            Messages().ShowMessage(msg::kNotebookInUse, MessageButtons::Ok,
                                   {path.substr(path.rfind('/') + 1)});
            return false;
        case NotebookLock::Result::kFailed:
            // A folder we may not write in (read-only media, another user's folder):
            // the notebook is still worth reading, and no save can succeed there anyway.
            return true;
    }
    // Reached only for a result outside the three cases above.
    return true;
}

bool CTesselyDoc::OnSaveDocument(const std::string& path) {
    // Only a save over the file last read or saved compares stamps; a save to another path goes
    // straight on.
    if (path == m_pathName && ChangedOnDisk()) {
        switch (Messages().ShowMessage(msg::kChangedOnDiskSave,
                                       MessageButtons::OverwriteSaveAsReload,
                                       {path.substr(path.rfind('/') + 1)})) {
            case MessageAnswer::Overwrite: break;
            case MessageAnswer::SaveAs: {
                std::string other = path;
                if (!m_window || !m_window->ChooseSavePath(other)) return false;
                // The chosen path gets the same checks, so choosing the same file asks again.
                return OnSaveDocument(other);
            }
            case MessageAnswer::Reload:
                // Reloading abandons this save; false tells the caller nothing was written.
                if (m_window) m_window->ReloadFromDisk();
                return false;
            default: return false;
        }
    }
    // A different target must be locked before it is written.
    if (m_fileLock.NotebookPath() != path && !TakeFileLock(path)) return false;
    // Puts the editor's pending text into the model before Write serialises it.
    if (m_window) m_window->StoreEditedNote();
    std::string error;
    if (!AtomicWriteFile(
            path, [this](ByteSink& sink) { Write(sink); }, error)) {
        m_errorText = error;
        Messages().ShowMessage(msg::kSaveFailed, MessageButtons::Ok, {path, error});
        return false;
    }
    // The save itself changes the file's stamp. Recording it keeps ChangedOnDisk from reporting
    // this save as another program's change.
    m_diskStamp = StampOf(path);
    m_offeredStamp.reset();
    m_pathName = path;
    m_modified = false;
    UpdateTitle();
    return true;
}

bool CTesselyDoc::SaveModified() {
    if (!m_modified) return true;
    switch (Messages().ShowMessage(msg::kAskToSave, MessageButtons::YesNoCancel, {BaseTitle()})) {
        case MessageAnswer::Yes: {
            std::string path = m_pathName;
            // A never-saved notebook asks for a path, and cancelling that cancels the close.
            if (path.empty() && !(m_window && m_window->ChooseSavePath(path))) return false;
            return OnSaveDocument(path);
        }
        // Declining lets the caller go on and lose the changes.
        case MessageAnswer::No: return true;
        default: return false;
    }
}

bool CTesselyDoc::StopAllImports() {
    // Iterates a copy so that StopImport may change the import list.
    for (CNote* note : std::vector<CNote*>(m_importList)) {
        if (note->GetImportState() == CNote::kImporting) note->StopImport();
    }
    return true;
}

bool CTesselyDoc::CanCloseFrame() {
    if (m_runningImports > 0) {
        if (Messages().ShowMessage(msg::kImportsRunning, MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
            return false;
        }
        // Queued imports go back to scheduled, the state AfterLoad collects into the import list.
        for (CNote* note : m_importList) {
            if (note->GetImportState() == CNote::kQueued) note->SetImportState(CNote::kScheduled);
        }
        while (!StopAllImports()) {
            MessageAnswer answer =
                Messages().ShowMessage(msg::kImportsWontStop, MessageButtons::AbortRetryIgnore);
            if (answer == MessageAnswer::Abort) return false;
            if (answer == MessageAnswer::Ignore) break;
        }
    }
    // Finished imports count until their end message has been handled.
    if (m_runningImports > 0) return false;
    // Only now: a running import's attachments belong to no note until it ends.
    PurgeAttachments();
    return SaveModified();
}

void CTesselyDoc::DeleteItem(CNoteItem* item) {
    // The views drop the item before DeleteSelf, so they never show a destroyed object.
    if (item->GetKind() == CNoteItem::kNote) {
        auto* note = static_cast<CNote*>(item);
        if (m_tree) m_tree->DropNoteItems(note, true);
        if (m_list) m_list->RemoveRow(note);
        note->DeleteSelf();
    } else if (item->GetKind() == CNoteItem::kCategory) {
        auto* category = static_cast<CNoteCata*>(item);
        if (m_tree) m_tree->RemoveCategoryItems(category);
        if (m_list) m_list->RemoveRow(category);
        category->DeleteSelf();
    }
    SetModifiedFlag(true);
}

void CTesselyDoc::RefreshNote(CNote* note) {
    if (m_window) m_window->NoteStateChanged(note);
}

CNoteCata* CTesselyDoc::TargetCategory() {
    // With no tree, or no category chosen in it, the root is the target.
    CNoteCata* target = m_tree ? m_tree->CurrentTargetCategory() : nullptr;
    return target ? target : m_root.get();
}

}  // namespace tessely
