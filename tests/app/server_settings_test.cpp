/*
 * Checks how the log-server and update-server settings are built. LoadServerSettings reads
 * morvanta.ini from the given program folder through the fake file system and falls back to
 * built-in defaults when the file is absent. ParseServerSettings takes the text directly. Together
 * the tests pin the defaults, section and key names matched regardless of letter case, trailing ";
 * ..." comments, and that a malformed or out-of-range line leaves its field at the default.
 */
#include <gtest/gtest.h>

#include "app/server_settings.h"
#include "platform/fake/fake_platform.h"

namespace morvanta::app {
namespace {

// With no file in the folder every field is a default; host and account are checked only for their
// shape (non-empty, containing '@'), so the expectations hold for any default of that form.
TEST(ServerSettings, DefaultsWithoutAFile) {
  platform::fake::FakePlatform machine;
  // The folder is passed with its trailing backslash; the next test puts the file at exactly that
  // folder followed by "morvanta.ini".
  const ServerSettings s = LoadServerSettings(machine.files, "C:\\Program\\");
  EXPECT_EQ(s.log.port, 21);
  EXPECT_EQ(s.update.port, 80);
  EXPECT_FALSE(s.log.host.empty());
  EXPECT_NE(s.log.account.find('@'), std::string::npos);  // an account in mail form
  // No password is set by default; the override test compares this same field to a string.
  EXPECT_FALSE(s.log.password);
  EXPECT_EQ(s.log.timeoutSeconds, 30u);
}

// The text mixes CRLF and LF line ends, upper, lower and mixed case section names and keys, spaces
// around '=', and trailing "; ..." comments, one of them after a section header.
TEST(ServerSettings, TheFileOverridesWhatItNames) {
  platform::fake::FakePlatform machine;
  machine.files.PutFile("C:\\Program\\morvanta.ini",
                        "; pointed at the lab\r\n"
                        "[LogServer]\r\n"
                        "Host = 127.0.0.1\r\n"
                        "PORT=2121 ; the lab's port\r\n"
                        "Account=tester\r\n"
                        "Password= se;cret ;x\r\n"
                        "TimeoutSeconds=2\r\n"
                        "[updateserver]   ; where updates come from\n"
                        "host=10.0.0.5\n"
                        "port=8080\n"
                        "ConnectTimeoutSeconds=3\n"
                        "receivetimeoutseconds=4\n"
                        "TransferTimeoutSeconds=5\n");
  const ServerSettings s = LoadServerSettings(machine.files, "C:\\Program\\");
  EXPECT_EQ(s.log.host, "127.0.0.1");
  // "PORT=2121 ; the lab's port" gives 2121: the key matches in any case and the trailing comment
  // does not spoil the number, unlike the "21x" case in the next test.
  EXPECT_EQ(s.log.port, 2121);
  EXPECT_EQ(s.log.account, "tester");
  // The password keeps everything after '=' except its leading space: the inner ';' and the " ;x"
  // belong to it, whereas the port line's comment is dropped.
  EXPECT_EQ(s.log.password, "se;cret ;x");
  EXPECT_EQ(s.log.timeoutSeconds, 2u);
  // "[updateserver]   ; where updates come from" still opens the update section despite its case
  // and trailing comment, whereas "[LogServer] x" in the next test opens none.
  EXPECT_EQ(s.update.host, "10.0.0.5");
  EXPECT_EQ(s.update.port, 8080);
  // Each of the three update timeouts is read into its own field; distinct values 3, 4 and 5 show
  // none is mixed up with another.
  EXPECT_EQ(s.update.connectTimeoutSeconds, 3u);
  EXPECT_EQ(s.update.receiveTimeoutSeconds, 4u);
  EXPECT_EQ(s.update.transferTimeoutSeconds, 5u);
}

// Each text is parsed on its own, and every checked field must still equal its default, so a bad
// line changes nothing rather than zeroing or clamping a value.
TEST(ServerSettings, LinesThatMakeNoSenseAreIgnored) {
  // The reference values come from default construction, not from constants written into the test.
  const ServerSettings defaults;
  // Cases cover a key before any section, ports 0 and 65536, a port with a suffix or too long for
  // any integer, an empty host, zero timeouts, a non-number and 86401 for the update timeouts, a
  // line without '=', a header without ']' or with text after it, and an unknown section.
  const struct {
    const char* text;
  } cases[] = {
      {"Host=outside.example\r\n"},                // before any section
      {"[LogServer]\r\nPort=0\r\n"},              // no port 0
      {"[LogServer]\r\nPort=65536\r\n"},
      {"[LogServer]\r\nPort=21x\r\n"},
      {"[LogServer]\r\nPort=99999999999999999999\r\n"},
      {"[LogServer]\r\nHost=\r\n"},               // an empty host keeps the default
      {"[LogServer]\r\nTimeoutSeconds=0\r\n"},
      {"[UpdateServer]\r\nReceiveTimeoutSeconds=0\r\nConnectTimeoutSeconds=x\r\n"
       "TransferTimeoutSeconds=86401\r\n"},
      {"[LogServer]\r\nno equals sign\r\n"},
      {"[LogServer\r\nHost=unclosed.example\r\n"},  // a broken section header opens none
      {"[LogServer] x\r\nHost=trailing.example\r\n"},
      {"[Elsewhere]\r\nHost=other.example\r\n"},
      {"\0\xff[\r\n=\r\n[]\r\n"},
  };
  for (const auto& c : cases) {
    const ServerSettings s = ParseServerSettings(c.text);
    // Streaming c.text into each expectation names the failing case in the message.
    EXPECT_EQ(s.log.host, defaults.log.host) << c.text;
    EXPECT_EQ(s.log.port, defaults.log.port) << c.text;
    EXPECT_EQ(s.log.timeoutSeconds, defaults.log.timeoutSeconds) << c.text;
    EXPECT_EQ(s.update.host, defaults.update.host) << c.text;
    EXPECT_EQ(s.update.connectTimeoutSeconds, defaults.update.connectTimeoutSeconds) << c.text;
    EXPECT_EQ(s.update.receiveTimeoutSeconds, defaults.update.receiveTimeoutSeconds) << c.text;
    EXPECT_EQ(s.update.transferTimeoutSeconds, defaults.update.transferTimeoutSeconds) << c.text;
  }
}

}  // namespace
}  // namespace morvanta::app
