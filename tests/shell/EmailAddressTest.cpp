/*
 * Runs the address check over two tables, one to accept and one to refuse, and prints the address
 * when an answer is wrong.
 */
#include <gtest/gtest.h>

#include "shell/EmailAddress.h"

namespace gsd {
namespace {

// Non-ASCII letters in UTF-8 pass on both sides of the at sign. The last label of a domain may
// have 24 letters, as in the final entry; 25 are refused in the test below.
TEST(EmailAddressTest, AcceptsPlainQuotedAndBracketedAddresses) {
    for (const char* address : {
             "a@b.cd",
             "Player.One+duels@Mail.Example.COM",
             "o'neil_{x}~z@my-host.example.org",
             "\"john smith\"@example.com",
             "\"a\\\"b\"@example.com",
             "user@[192.168.0.1]",
             "j\xC3\xB6rg@m\xC3\xBC" "nchen-mail.de",
             "user@host.abcdefghijklmnopqrstuvwx",
         })
        EXPECT_TRUE(IsValidEmailAddress(address)) << address;
}

TEST(EmailAddressTest, RefusesMalformedAddresses) {
    // The literal after the bullet's bytes is split before the b, because a hex escape takes in
    // every hex digit that follows it.
    for (const char* address : {
             "a..b@example.com",
             ".a@example.com",
             "a.@example.com",
             "-a@example.com",
             "a@localhost",
             "a@example.c",
             "a@example.c-",
             "a@example.abcdefghijklmnopqrstuvwxy",
             "a@-example.com",
             "a@example..com",
             "a b@example.com",
             "a@b@example.com",
             "@example.com",
             "a@",
             "plain text",
             "\"\"@example.com",
             "\"a\\\"@example.com",
             "\"a\nb\"@example.com",
             "user@[192.168.0]",
             "user@[1234.1.1.1]",
             "a\xE2\x80\xA2" "b@example.com",
             "a\xFF@example.com",
         })
        EXPECT_FALSE(IsValidEmailAddress(address)) << address;
}

}  // namespace
}  // namespace gsd
