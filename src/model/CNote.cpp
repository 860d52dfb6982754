/*
 * Implements notes: their date stamp, filing under a parent category by title, copying into
 * another notebook together with the attachments they use, stopping imports, and reading and
 * writing their record. Renaming and deleting go through the parent CNoteCata, whose note map is
 * keyed by title and must agree with the note's own title. Copying clones the attachments into the
 * target document. Where the target holds one under a different key, RenameKeysInText rewrites
 * that key inside the copied page and inside the cloned style sheets.
 */
#include "model/CNote.h"

#include <cstring>
#include <ctime>
#include <map>

#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/CNoteCata.h"
#include "model/CTesselyDoc.h"
#include "model/ContentReader.h"
#include "model/KeywordMatch.h"

namespace tessely {

std::uint32_t LocalDayStart() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Setting tm_isdst to -1 lets mktime decide whether daylight saving applies at midnight, which
    // can differ from now. A failed mktime returns -1, and that is turned into 0.
    local.tm_isdst = -1;
    std::time_t day = std::mktime(&local);
    return day < 0 ? 0 : static_cast<std::uint32_t>(day);
}

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a key may stand as a whole address in markup or CSS: after a quote, "(", "=" or
// a comma (blanks between allowed), and before a quote, ")", "#", "?", ",", ">" or a
// blank. Text between blanks is the reader's, not an address.
bool OpensAddress(const std::vector<char>& text, std::size_t i) {
    while (i > 0 && IsBlankByte(text[i - 1])) --i;
    // When only blanks, or nothing, come before the key, there is no opening character, so text at
    // the very start is never treated as an address.
    if (i == 0) return false;
    const char c = text[i - 1];
    return c == '"' || c == '\'' || c == '(' || c == '=' || c == ',';
}
bool ClosesAddress(char c) {
    return c == '"' || c == '\'' || c == ')' || c == '#' || c == '?' || c == ',' || c == '>' ||
           c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// The result is built in a new buffer and moved in only at the end, so text is left as it was if
// an allocation throws midway.
void RenameKeysInText(std::vector<char>& text, const std::map<std::string, std::string>& renamed) {
    if (renamed.empty()) return;
    std::vector<char> out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        // A match is tried only at a 't' byte after an opening character. Entries are tried in the
        // map's key order, and the first one that matches and is followed by a closing byte or the
        // end of the text wins. Example: with t1 -> t9 and t1.png -> t2.png, in src="t1.png" the
        // entry t1 fails because '.' does not close an address; then t1.png matches and is
        // replaced.
        if (text[i] == 't' && OpensAddress(text, i)) {
            bool done = false;
            for (const auto& [from, to] : renamed) {
                const std::size_t end = i + from.size();
                // The end > n test keeps memcmp inside the buffer. An end equal to n is allowed,
                // because a key that ends the text needs no closing byte.
                if (end > n || std::memcmp(text.data() + i, from.data(), from.size()) != 0)
                    continue;
                if (end < n && !ClosesAddress(text[end])) continue;
                out.insert(out.end(), to.begin(), to.end());
                i = end;
                done = true;
                break;
            }
            if (done) continue;
        }
        // Bytes that are not replaced are copied one by one, including a 't' that matched no
        // entry.
        out.push_back(text[i++]);
    }
    text = std::move(out);
}

// A new note is dated at the start of today in local time.
CNote::CNote() : CNote(LocalDayStart()) {}

CNote::CNote(std::uint32_t date) : CNoteItem(kNote), m_date(date) {}

CNote::~CNote() {
    // A download thread must never outlive the note it writes into.
    if (m_importTask) {
        m_importTask->RequestCancel();
        m_importTask->Wait();
    }
}

void CNote::SetDetachedTitle(std::string title) {
    // A filed note is keyed by its title in the parent's map, so changing only m_title would put
    // the two out of step. For a filed note the call does nothing.
    if (!Parent()) m_title = std::move(title);
}

bool CNote::Rename(const std::string& newTitle) {
    CNoteCata* parent = Parent();
    if (!parent) return false;
    if (newTitle == m_title) return true;
    if (parent->HasNote(newTitle)) {
        Tell(msg::kNameTaken);
        return false;
    }
    // From the detach until the adopt succeeds, the note is owned only by the local self.
    // AdoptNote moves it only once filing can no longer fail, which is why the catch can still
    // file it again under the old title.
    std::string oldTitle = m_title;
    auto self = parent->DetachNote(oldTitle);
    if (!self) return false;
    try {
        parent->AdoptNote(self, newTitle);
    } catch (...) {
        parent->AdoptNote(self, oldTitle);  // never lose the note to a failed rename
        throw;
    }
    return true;
}

bool CNote::DeleteSelf() {
    CNoteCata* parent = Parent();
    if (!parent) return false;
    auto it = parent->m_notes.find(m_title);
    // The entry found under this title must be this very object before anything is destroyed.
    if (it == parent->m_notes.end() || it->second.get() != this) return false;
    if (Document()) Document()->BeforeDelete(this);
    // DestroyNote erases the owning entry, so this object no longer exists after the call, and
    // nothing after it may touch a member.
    parent->DestroyNote(it, true);
    return true;
}

std::unique_ptr<CNote> CNote::CopyTo(CTesselyDoc& target) const {
    // The copy takes today's date from the default constructor rather than the original's date,
    // and a fresh ID from the target.
    auto copy = std::make_unique<CNote>();
    copy->m_strExt = m_strExt;
    copy->m_title = m_title;
    copy->m_content = m_content;
    copy->m_storage = m_storage;
    copy->m_sourceType = m_sourceType;
    copy->m_source = m_source;
    copy->SetImportState(GetImportState());
    copy->SetDocument(&target);
    copy->m_id = target.NewNoteId();

    CTesselyDoc* source = Document();
    if (!source) return copy;
    std::map<std::string, std::string> renamed;  // key here -> key in the target
    std::vector<std::string> cloned;
    for (const auto& key : m_attachments) {
        // Within one notebook the keys are kept as they are, and keys the notebook no longer holds
        // are dropped.
        if (source == &target) {
            if (source->FindAttachment(key)) copy->m_attachments.push_back(key);
            continue;
        }
        // A key listed twice is resolved once and gets the same target key both times.
        if (auto done = renamed.find(key); done != renamed.end()) {
            copy->m_attachments.push_back(done->second);
            continue;
        }
        std::unique_ptr<CNoteAttatch> clone;
        std::string targetKey;
        {
            // The source lock is held only for the lookup and the clone. The clone is added to the
            // target after the lock is released.
            std::lock_guard guard(source->Lock());
            const CNoteAttatch* att = source->FindAttachment(key);
            // A key the source no longer holds is left out of the copy.
            if (!att) continue;
            // Shared only when it is the same resource: same address, same bytes.
            if (auto existing = target.KeyForSameData(att->m_source, att->m_data)) {
                targetKey = *existing;
            } else {
                clone = att->Clone();
            }
        }
        if (clone) {
            // The raw pointer is taken before the move, so that the key under which the target
            // filed the clone can be read back.
            CNoteAttatch* added = clone.get();
            target.AddAttachment(std::move(clone));
            targetKey = added->Key();
            cloned.push_back(targetKey);
        }
        renamed[key] = targetKey;
        copy->m_attachments.push_back(targetKey);
    }
    // The page and the sheets that came with it name the attachments by key: where the
    // target knows one under another key, they must name that one.
    std::erase_if(renamed, [](const auto& entry) { return entry.first == entry.second; });
    if (!renamed.empty()) {
        const std::string ext = m_strExt;
        // Only contents with these extensions, in exactly these letter cases, are rewritten; any
        // other content is copied unchanged.
        if (ext == "htm" || ext == "xml" || ext == "HTM" || ext == "XML")
            RenameKeysInText(copy->m_content, renamed);
        // Only style sheets cloned here are rewritten, and only those whose key ends in .css. A
        // sheet shared with the target already belongs to it and is left alone.
        for (const std::string& key : cloned) {
            if (key.size() < 4 || key.compare(key.size() - 4, 4, ".css") != 0) continue;
            // The target lock is taken separately for each sheet, around its lookup and the
            // rewrite of its bytes.
            std::lock_guard guard(target.Lock());
            if (CNoteAttatch* sheet = target.FindAttachment(key))
                RenameKeysInText(sheet->m_data, renamed);
        }
    }
    return copy;
}

void CNote::CountAttachmentUse() const {
    CTesselyDoc* doc = Document();
    if (!doc) return;
    for (const auto& key : m_attachments) {
        // Adds one to the count of each listed attachment. A key listed twice counts twice, and a
        // key the document lacks is ignored. Counts are only increased here, never reset.
        if (CNoteAttatch* att = doc->FindAttachment(key)) ++att->m_refCount;
    }
}

// The note is marked cancel-requested before the task is asked to stop. The call then waits for
// the thread and drops the task. The note always ends in the normal state and the result is always
// true, even when there was no task.
bool CNote::StopImport() {
    SetImportState(kCancelRequested);
    if (m_importTask) {
        m_importTask->RequestCancel();
        m_importTask->Wait();
        m_importTask.reset();
    }
    SetImportState(kNormal);
    return true;
}

bool CNote::MatchKeywords(const std::vector<std::string>& keywords, bool inTitle,
                          bool inRemark) const {
    return KeywordMatcher(keywords).MatchNote(*this, inTitle, inRemark);
}

void CNote::Read(ArchiveReader& ar, int schema) {
    // The document is set first because NewNoteId, used below for records older than schema 2,
    // needs it.
    SetDocument(ar.Document());
    m_strExt = ar.ReadString();
    m_title = ar.ReadString();
    m_date = ar.ReadDword();
    m_storage = ar.ReadLong();
    m_sourceType = ar.ReadLong();
    m_source = ar.ReadString();
    std::int32_t state = ar.ReadLong();
    // Queued and failed notes come back scheduled, so that they are imported again;
    // any other state no thread will ever change is normal.
    SetImportState(state == kQueued || state == kFailed || state == kScheduled ? kScheduled
                                                                               : kNormal);
    if (schema >= 2) {
        m_id = ar.ReadDword();
    } else if (Document()) {
        m_id = Document()->NewNoteId();
    }
    // Records older than schema 3 lack position, reserved and remark, so those fields keep the
    // values they already had.
    if (schema >= 3) {
        m_position = ar.ReadLong();
        m_reserved = ar.ReadLong();
        m_remark = ar.ReadString();
    }
    // With a content reader, the length is read first and checked against at least one byte per
    // element, and the reader then consumes the bytes. Without one, the content is read as a
    // single byte array.
    if (ContentReader* reader = ar.GetContentReader()) {
        reader->ReadContent(ar, *this, ar.ReadCount(1));
    } else {
        m_content = ar.ReadByteArray();
    }
    m_attachments = ar.ReadStringArray();
}

void CNote::Write(ArchiveWriter& ar) const {
    ar.WriteString(m_strExt);
    ar.WriteString(m_title);
    ar.WriteDword(m_date);
    ar.WriteLong(m_storage);
    ar.WriteLong(m_sourceType);
    ar.WriteString(m_source);
    std::int32_t state = GetImportState();
    // Importing, cancel-requested and being-deleted are written as normal. Queued, failed and
    // scheduled are kept, so that Read schedules those notes again.
    ar.WriteLong(state == kQueued || state == kFailed || state == kScheduled ? state : kNormal);
    ar.WriteDword(m_id);
    ar.WriteLong(m_position);
    ar.WriteLong(m_reserved);
    ar.WriteString(m_remark);
    ar.WriteByteArray(m_content);
    // The fields are written in the same order Read expects for its newest schema, with ID,
    // position, reserved and remark always included.
    ar.WriteStringArray(m_attachments);
}

}  // namespace tessely
