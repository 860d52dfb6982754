/*
 * Covers CDocProtected, which stores a password as cipher bytes padded to whole 8-byte blocks,
 * with the plain length and a mode of none, open-protected or write-protected. It also covers two
 * dialog logics built on it: PasswordDialogLogic checks one password to open or to remove
 * protection, and ProtectionSettingsLogic sets, changes or removes a password from new, repeated
 * and old fields. The dialogs return DialogStep values and report to a RecordingMessages fake, so
 * the order of messages can be checked.
 */
#include <gtest/gtest.h>

#include "model/CDocProtected.h"
#include "model/PasswordDialogLogic.h"
#include "model/ProtectionSettingsLogic.h"
#include "support/Fakes.h"

using namespace tessely;

namespace {
// Writes each byte as two lower-case hex digits, high nibble first, so cipher bytes can be
// compared as text.
std::string Hex(const std::string& bytes) {
    static const char k[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {k[c >> 4], k[c & 15]};
    return out;
}
}  // namespace

TEST(Protection, PasswordsAreStoredInWholeBlocksUnderTheFixedKey) {
    // The lengths show the padding: 1 to 7 characters give 8 bytes, 8 to 15 give 16, and 16 gives
    // 24, so a password that exactly fills blocks still gains one more block.
    struct Case {
        std::string password;
        std::size_t cipherBytes;
        std::string cipherHex;  // empty: length checked only
    } cases[] = {
        {"p", 8, ""},
        {"pw", 8, "0114fcdf823bdd2e"},
        {"1234567", 8, ""},
        {"password", 16, "9e7ffbd75122e3895940154443204e7b"},
        {"123456789012345", 16, ""},
        {"1234567890123456", 24, ""},
        {"Secret12345678901234", 24, "ef181f134bb2e623bcb3f08252ed1ffb82d74915d54ce68d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        CDocProtected p;
        EXPECT_TRUE(p.SetPassword(c.password, CDocProtected::kOpenProtected));
        EXPECT_EQ(p.m_cipher.size(), c.cipherBytes);
        // The plain length is stored apart from the padded cipher.
        EXPECT_EQ(p.m_passwordLength, static_cast<std::int32_t>(c.password.size()));
        if (!c.cipherHex.empty()) {
            EXPECT_EQ(Hex(p.m_cipher), c.cipherHex);
        }
        EXPECT_TRUE(p.CheckPassword(c.password));
        EXPECT_FALSE(p.CheckPassword(c.password + "x"));
        EXPECT_TRUE(p.IsOpenProtected());
    }
}

TEST(Protection, CheckingIsExactAndSafe) {
    CDocProtected p;
    p.SetPassword("Secret", CDocProtected::kWriteProtected);
    // The check is case-sensitive.
    EXPECT_FALSE(p.CheckPassword("secret"));
    EXPECT_FALSE(p.CheckPassword(""));
    // A stored value shorter than its stated length needs is a failed check.
    CDocProtected shortRecord = p;
    shortRecord.m_passwordLength = 12;
    EXPECT_FALSE(shortRecord.CheckPassword("Secret"));
    // A negative length and the largest 32-bit length must fail the check as well.
    shortRecord.m_passwordLength = -5;
    EXPECT_FALSE(shortRecord.CheckPassword("Secret"));
    shortRecord.m_passwordLength = 0x7FFFFFFF;
    EXPECT_FALSE(shortRecord.CheckPassword("Secret"));
}

TEST(Protection, RemovingAndClearing) {
    CDocProtected p;
    // With no password set, removal succeeds whatever text is given.
    EXPECT_TRUE(p.RemovePassword("anything"));
    p.SetPassword("pw", CDocProtected::kWriteProtected);
    EXPECT_FALSE(p.RemovePassword("PW"));
    EXPECT_TRUE(p.IsWriteProtected());
    EXPECT_TRUE(p.RemovePassword("pw"));
    EXPECT_FALSE(p.HasPassword());
    EXPECT_EQ(p.m_mode, CDocProtected::kNone);
    EXPECT_EQ(p.m_passwordLength, 0);
    p.SetPassword("pw", CDocProtected::kOpenProtected);
    // An empty password is refused, and the earlier password and mode are gone as well.
    EXPECT_FALSE(p.SetPassword("", CDocProtected::kOpenProtected));
    EXPECT_FALSE(p.HasPassword());
    EXPECT_EQ(p.m_mode, CDocProtected::kNone);
}

TEST(PasswordDialog, ThirdWrongPasswordCancels) {
    // For both opening and removing, an empty entry shows kEmptyPassword without counting as a
    // try, and the third wrong password cancels.
    for (bool remove : {false, true}) {
        test::RecordingMessages messages;
        CDocProtected p;
        p.SetPassword("pw", CDocProtected::kOpenProtected);
        PasswordDialogLogic dialog(p, remove, messages);
        EXPECT_EQ(dialog.OnOk(""), DialogStep::StayOpen);
        EXPECT_EQ(dialog.OnOk("x"), DialogStep::StayOpen);
        EXPECT_EQ(dialog.OnOk("y"), DialogStep::StayOpen);
        EXPECT_EQ(dialog.OnOk("z"), DialogStep::CloseCancel);
        EXPECT_EQ(messages.shown, (std::vector<int>{msg::kEmptyPassword, msg::kWrongPassword,
                                                    msg::kWrongPassword, msg::kWrongPassword}));
        EXPECT_TRUE(p.HasPassword());
    }
}

TEST(PasswordDialog, RightPasswordOpensOrRemoves) {
    test::RecordingMessages messages;
    CDocProtected p;
    p.SetPassword("pw", CDocProtected::kWriteProtected);
    // The right password for opening leaves protection in place; the same password with remove set
    // clears it.
    EXPECT_EQ(PasswordDialogLogic(p, false, messages).OnOk("pw"), DialogStep::CloseOk);
    EXPECT_TRUE(p.IsWriteProtected());
    EXPECT_EQ(PasswordDialogLogic(p, true, messages).OnOk("pw"), DialogStep::CloseOk);
    EXPECT_FALSE(p.HasPassword());
    EXPECT_EQ(p.m_mode, CDocProtected::kNone);
}

TEST(ProtectionSettings, StepsOfTheDialog) {
    test::RecordingMessages messages;
    CDocProtected p;
    ProtectionSettingsLogic first(p, messages);
    // With no password set, choice 0 is refused with kChooseProtection, differing fields give
    // kPasswordsDiffer, and choice 2 sets open protection.
    EXPECT_EQ(first.InitialChoice(), 0);
    EXPECT_FALSE(first.OldPasswordEnabled());
    EXPECT_EQ(first.OnOk("a", "a", "", 0), DialogStep::StayOpen);
    EXPECT_EQ(first.OnOk("a", "b", "", 1), DialogStep::StayOpen);
    EXPECT_EQ(first.OnOk("a", "a", "", 2), DialogStep::CloseOk);
    EXPECT_TRUE(p.IsOpenProtected());
    EXPECT_EQ(messages.shown, (std::vector<int>{msg::kChooseProtection, msg::kPasswordsDiffer}));

    messages.shown.clear();
    ProtectionSettingsLogic change(p, messages);
    EXPECT_EQ(change.InitialChoice(), 2);
    EXPECT_TRUE(change.OldPasswordEnabled());
    // Once a password is set, the old field is required: empty shows kEmptyPassword, three wrong
    // entries cancel, and "a" stays stored.
    EXPECT_EQ(change.OnOk("b", "b", "", 1), DialogStep::StayOpen);
    EXPECT_EQ(change.OnOk("b", "b", "x", 1), DialogStep::StayOpen);
    EXPECT_EQ(change.OnOk("b", "b", "y", 1), DialogStep::StayOpen);
    EXPECT_EQ(change.OnOk("b", "b", "z", 1), DialogStep::CloseCancel);
    EXPECT_TRUE(p.CheckPassword("a"));
    EXPECT_EQ(messages.shown, (std::vector<int>{msg::kEmptyPassword, msg::kWrongPassword,
                                                msg::kWrongPassword, msg::kWrongPassword}));

    // Both new fields empty with the right old password removes the protection.
    ProtectionSettingsLogic remove(p, messages);
    EXPECT_EQ(remove.OnOk("", "", "a", 1), DialogStep::CloseOk);
    EXPECT_FALSE(p.HasPassword());
    EXPECT_EQ(p.m_mode, CDocProtected::kNone);
}
