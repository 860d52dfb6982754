/*
 * Builds one in-memory notebook that sets each field the legacy writer stores, so that a round
 * trip can compare every value, including binary and non-UTF-8 data.
 */
#include "support/SampleNotebook.h"

namespace tessely::test {

std::unique_ptr<CTesselyDoc> MakeSampleNotebook() {
    auto doc = std::make_unique<CTesselyDoc>();
    CNoteCata* root = doc->Root();
    CNoteCata* alpha = root->NewChild("Alpha");
    alpha->m_remark = "category remark";
    alpha->m_position = 2;
    alpha->m_reserved = 7;
    CNoteCata* beta = alpha->NewChild("Beta");

    CNote* first = alpha->NewNote("First");
    first->m_strExt = "htm";
    std::string html = "<html><body><img src=\"tslpic.gif\">first</body></html>";
    first->m_content.assign(html.begin(), html.end());
    first->m_remark = "note remark";
    first->m_position = 1;
    first->m_reserved = -9;
    first->m_source = "http://example.invalid/page.html";
    first->m_sourceType = 1;
    first->m_date = 1234567;
    // The picture bytes include a zero byte, so binary data must not be cut at a terminator.
    std::vector<char> picture = {'G', 'I', 'F', '8', '9', 'a', '\0', '\x01'};
    // The key comes from the document before the attachment is made, and the note lists that same
    // key.
    std::string key = doc->MakeAttachmentKey("pic.gif");
    doc->NewAttachment(key, "http://example.invalid/pic.gif", &picture);
    first->m_attachments = {key};

    CNote* queued = beta->NewNote("Queued");
    // There is one note per import state, and the queued one is a link note with a source.
    queued->SetImportState(CNote::kQueued);
    queued->m_source = "http://example.invalid/later";
    queued->m_storage = CNote::kLink;
    CNote* failed = beta->NewNote("Failed");
    failed->SetImportState(CNote::kFailed);
    CNote* importing = beta->NewNote("Importing");
    importing->SetImportState(CNote::kImporting);

    // An old notebook in a legacy code page: the bytes must survive untouched.
    CNote* legacy = root->NewNote("\xC4pfel");
    legacy->m_strExt = "txt";
    // The content has an embedded zero byte, so it must be handled by length.
    legacy->m_content = {'a', '\0', 'b'};

    doc->m_text1 = "first text";
    doc->m_text2 = "second text";
    // The cipher is eight raw bytes, built with an explicit length so no byte is dropped.
    doc->Protection().m_cipher = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    doc->Protection().m_passwordLength = 5;
    doc->Protection().m_mode = CDocProtected::kWriteProtected;
    return doc;
}

}  // namespace tessely::test
