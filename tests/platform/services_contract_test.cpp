/*
 * Contract tests of the platform's services layer against the system's service manager: listing,
 * lookup of a key name by display name, configuration and status queries, start and stop requests,
 * start-type changes and the error the layer keeps after a refusal. Each test registers its
 * services through ScopedService, which first removes any service left under the same key and
 * stops and removes it again when it leaves scope, so an ASSERT that returns early still leaves
 * nothing registered. Starting and stopping finish asynchronously, so each successful request is
 * followed by WaitForState before the next step.
 */
#include <algorithm>

#include "contract_test.h"
#include "platform/text.h"
#include "scoped_service.h"
#include "test_paths.h"

namespace morvanta::testing {
namespace {

using platform::ConfigQueryError;
using platform::ServiceState;
using platform::StartType;

MORVANTA_CONTRACT_SUITE(ServicesContract);

// The buffer size the services page enumerates with.
constexpr size_t kListBuffer = 147492;

// Polls the state, within a bound, until it is `wanted`; the last state seen.
ServiceState WaitForState(platform::Platform p, const std::string& key, ServiceState wanted) {
  // Returned as is when the very first status query fails, so the caller then sees Stopped.
  ServiceState seen = ServiceState::Stopped;
  // At most 100 polls 100 ms apart, about ten seconds; on timeout the last state seen goes into
  // the EXPECT_EQ message.
  for (int i = 0; i < 100; ++i) {
    auto status = p.services.QueryStatus(key);
    // A failed query, such as for a service already removed, ends the wait with the state seen
    // before it.
    if (!status) break;
    seen = status->state;
    if (seen == wanted) break;
    p.system.Sleep(100);
  }
  return seen;
}

TEST_P(ServicesContract, ServiceLifecycle) {
  auto p = P();
  const std::string key = "MorvantaTestSvc";
  const std::string display = "Morvanta Test Service";
  // The image path is the quoted helper program followed by the key as its argument; QueryConfig
  // must return exactly this string.
  const std::string path = "\"" + M().HelperPath("test_service.exe") + "\" " + key;
  // Registered as Manual, so the service is listed as Stopped until the test starts it.
  ScopedService service(M(), {key, display, path, StartType::Manual});
  ASSERT_TRUE(service.Created());

  auto listed = p.services.List(kListBuffer);
  ASSERT_TRUE(listed);
  auto entry = std::find_if(listed->begin(), listed->end(),
                            [&](const auto& e) { return e.keyName == key; });
  ASSERT_NE(entry, listed->end());
  EXPECT_EQ(entry->displayName, display);
  EXPECT_EQ(entry->state, ServiceState::Stopped);
  EXPECT_EQ(p.services.KeyNameOf(display), key);
  // Display-name lookup ignores the case of ASCII letters.
  EXPECT_EQ(p.services.KeyNameOf("MORVANTA test SERVICE"), key);
  // An unknown display name yields an empty key, not a failure.
  EXPECT_EQ(p.services.KeyNameOf("No Such Service Anywhere"), "");

  auto query = p.services.QueryConfig(key);
  ASSERT_TRUE(query.config);
  EXPECT_EQ(query.config->binaryPath, path);
  EXPECT_EQ(query.config->startType, StartType::Manual);

  // Each request is tried once in the state it cannot change, before and after the successful one,
  // so both refusals are checked.
  EXPECT_FALSE(p.services.RequestStop(key));  // not running
  ASSERT_TRUE(p.services.RequestStart(key));
  EXPECT_EQ(WaitForState(p, key, ServiceState::Running), ServiceState::Running);
  EXPECT_FALSE(p.services.RequestStart(key));  // already running
  ASSERT_TRUE(p.services.RequestStop(key));
  EXPECT_EQ(WaitForState(p, key, ServiceState::Stopped), ServiceState::Stopped);

  // Disabled must persist and must make the next start request fail even though the service is
  // stopped.
  ASSERT_TRUE(p.services.ChangeStartType(key, StartType::Disabled));
  EXPECT_EQ(p.services.QueryConfig(key).config->startType, StartType::Disabled);
  EXPECT_FALSE(p.services.RequestStart(key));
  ASSERT_TRUE(p.services.ChangeStartType(key, StartType::Automatic));
  EXPECT_EQ(p.services.QueryConfig(key).config->startType, StartType::Automatic);

  // Removal through the machine, not the layer; afterwards the config query reports CannotOpen
  // rather than an empty config, and a second removal finds nothing.
  EXPECT_TRUE(M().RemoveService(key));
  EXPECT_FALSE(p.services.QueryConfig(key).config);
  EXPECT_EQ(p.services.QueryConfig(key).error, ConfigQueryError::CannotOpen);
  EXPECT_FALSE(p.services.QueryStatus(key));
  EXPECT_FALSE(M().RemoveService(key));
}

// A refused change keeps the manager's reason (code and words) until the next change; a
// query leaves it, a success clears it.
TEST_P(ServicesContract, RefusedChangesKeepTheManagersReason) {
  auto p = P();
  const std::string key = "MorvantaReasonSvc";
  const std::string path = "\"" + M().HelperPath("test_service.exe") + "\" " + key;
  ScopedService service(M(), {key, "Morvanta Reason Service", path, StartType::Manual});
  ASSERT_TRUE(service.Created());
  // Nothing refused yet, so the layer holds no error.
  EXPECT_FALSE(p.services.LastError().Failed());
  // Checks both the numeric code and that the manager's words were kept; `what` names the step in
  // a failure message.
  auto expectReason = [&](uint32_t code, const char* what) {
    EXPECT_EQ(p.services.LastError().code, code) << what;
    EXPECT_FALSE(p.services.LastError().text.empty()) << what;
  };
  EXPECT_FALSE(p.services.RequestStop(key));
  expectReason(1062, "stop of a stopped service");  // ERROR_SERVICE_NOT_ACTIVE
  // A successful query must leave the earlier refusal's code untouched.
  EXPECT_TRUE(p.services.QueryStatus(key));
  expectReason(1062, "a query leaves it");
  EXPECT_FALSE(p.services.RequestStart("MorvantaNoSuchService"));
  expectReason(1060, "start of an unknown service");  // ERROR_SERVICE_DOES_NOT_EXIST
  EXPECT_FALSE(p.services.ChangeStartType("MorvantaNoSuchService", StartType::Manual));
  expectReason(1060, "start type of an unknown service");
  // A successful change clears the kept reason.
  ASSERT_TRUE(p.services.ChangeStartType(key, StartType::Disabled));
  EXPECT_FALSE(p.services.LastError().Failed());
  EXPECT_FALSE(p.services.RequestStart(key));
  expectReason(1058, "start of a disabled service");  // ERROR_SERVICE_DISABLED
  ASSERT_TRUE(p.services.ChangeStartType(key, StartType::Manual));
  // Start needs the Manual type back, since Disabled would refuse it.
  ASSERT_TRUE(p.services.RequestStart(key));
  EXPECT_FALSE(p.services.LastError().Failed());
  EXPECT_EQ(WaitForState(p, key, ServiceState::Running), ServiceState::Running);
  EXPECT_FALSE(p.services.RequestStart(key));
  expectReason(1056, "start of a running service");  // ERROR_SERVICE_ALREADY_RUNNING
  ASSERT_TRUE(p.services.RequestStop(key));
  EXPECT_EQ(WaitForState(p, key, ServiceState::Stopped), ServiceState::Stopped);
}

TEST_P(ServicesContract, ShortBufferListsFewerServices) {
  auto p = P();
  ScopedService a(M(), {"MorvantaTestA", "Morvanta A", M().HelperPath("test_service.exe"),
                               StartType::Manual});
  ScopedService b(M(), {"MorvantaTestB", "Morvanta B", M().HelperPath("test_service.exe"),
                               StartType::Manual});
  auto all = p.services.List(kListBuffer);
  // A buffer of 100 cannot hold the whole list; List must still succeed and return the entries
  // that fit, each with its key name.
  auto few = p.services.List(100);
  ASSERT_TRUE(all);
  ASSERT_TRUE(few);
  // At least the two services registered above.
  EXPECT_GE(all->size(), 2u);
  EXPECT_LT(few->size(), all->size());
  for (const auto& e : *few) EXPECT_FALSE(e.keyName.empty());
}

// A service made without a display name is listed under its key name, and the services
// listed after it are listed too.
TEST_P(ServicesContract, AServiceWithoutADisplayNameIsListedByItsKeyName) {
  auto p = P();
  // An empty display name is passed on unchanged to the registration.
  ScopedService bare(M(), {"MorvantaTestBare", "", M().HelperPath("test_service.exe"),
                                  StartType::Manual});
  ScopedService named(M(), {"MorvantaTestNamed", "Morvanta Named",
                                   M().HelperPath("test_service.exe"), StartType::Manual});
  ASSERT_TRUE(bare.Created());
  ASSERT_TRUE(named.Created());
  auto listed = p.services.List(kListBuffer);
  ASSERT_TRUE(listed);
  // Returns a sentinel that no display name compared here equals when the key is missing from the
  // list.
  auto displayOf = [&](const std::string& key) {
    for (const auto& e : *listed)
      if (e.keyName == key) return e.displayName;
    return std::string("<not listed>");
  };
  // The empty display name comes back as the key name.
  EXPECT_EQ(displayOf("MorvantaTestBare"), "MorvantaTestBare");
  // The service registered after the bare one is still listed with its own display name.
  EXPECT_EQ(displayOf("MorvantaTestNamed"), "Morvanta Named");
}

// A service whose program lies in a folder named outside ASCII runs from there; one whose
// program lies beyond MAX_PATH is registered as it is, but the manager cannot start it. The
// manager takes key and display names without regard to the case of ASCII letters only.
TEST_P(ServicesContract, NamesAndImagePathsOutsideAsciiAndBeyondMaxPath) {
  auto p = P();
  const std::string exe = "\xD1\x81\xD0\xBB\xD1\x83\xD0\xB6\xD0\xB1\xD0\xB0.exe";  // служба.exe
  const std::string display = "\xD0\xA1\xD0\xBB\xD1\x83\xD0\xB6\xD0\xB1\xD0\xB0 M\xC3\xBCller "
                              "\xE6\xAD\xA3\xE5\xB8\xB8 \xF0\x9F\x98\x80";  // Служба Müller 正常 😀
  const std::string displayUpper = "\xD0\xA1\xD0\x9B\xD0\xA3\xD0\x96\xD0\x91\xD0\x90 M\xC3\x9CLLER "
                                   "\xE6\xAD\xA3\xE5\xB8\xB8 \xF0\x9F\x98\x80";  // СЛУЖБА MÜLLER ...
  // Display names are unique among the services: each case has its own.
  struct Case {
    std::string key;
    // Empty for the long-path case, which skips the status check below.
    std::string keyUpper;  // its letters outside ASCII in upper case too
    std::string displaySuffix;
    std::string program;
    // Whether RequestStart must succeed: the first case's program is started, the long-path one is
    // registered but refused.
    bool starts;
  } cases[] = {
      {"MorvantaTest\xD1\x82\xD0\xB5\xD1\x81\xD1\x82", "MORVANTATEST\xD0\xA2\xD0\x95\xD0\xA1\xD0\xA2",  // тест, ТЕСТ
       " 1",
       M().ScratchPath("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B "
                       "\xE6\xAD\xA3\xE5\xB8\xB8\\" + exe),  // Программы 正常
       true},
      {"MorvantaTestLongPath", "", " 2", PathOfUnits(M().Scratch(), 300, exe), false},
  };
  for (const auto& c : cases) {
    // Both programs lie in folders below the scratch folder that do not exist yet.
    ASSERT_TRUE(MakeParents(p.files, M().Scratch(), c.program)) << c.program;
    ASSERT_TRUE(M().CopyHelper("test_service.exe", c.program)) << c.program;
    const std::string path = "\"" + c.program + "\" " + c.key;
    ScopedService service(M(), {c.key, display + c.displaySuffix, path, StartType::Manual});
    ASSERT_TRUE(service.Created()) << c.key;
    auto listed = p.services.List(kListBuffer);
    ASSERT_TRUE(listed);
    auto entry = std::find_if(listed->begin(), listed->end(),
                              [&](const auto& e) { return e.keyName == c.key; });
    ASSERT_NE(entry, listed->end()) << c.key;
    EXPECT_EQ(entry->displayName, display + c.displaySuffix);
    // Only the ASCII letters are upper-cased here, and the lookup must still find the key.
    EXPECT_EQ(p.services.KeyNameOf(platform::AsciiUpper(display + c.displaySuffix)), c.key);
    // Upper-casing the letters outside ASCII as well makes the lookup fail.
    EXPECT_EQ(p.services.KeyNameOf(displayUpper + c.displaySuffix), "");
    // The configuration query also ignores the case of ASCII letters in the key.
    auto query = p.services.QueryConfig(platform::AsciiUpper(c.key));
    ASSERT_TRUE(query.config) << c.key;
    EXPECT_EQ(query.config->binaryPath, path);
    EXPECT_EQ(query.config->displayName, display + c.displaySuffix);
    if (!c.keyUpper.empty()) {
      // A key with its non-ASCII letters upper-cased names no service.
      EXPECT_FALSE(p.services.QueryStatus(c.keyUpper)) << c.keyUpper;
    }

    // The message shows the program path's length in UTF-16 units.
    EXPECT_EQ(p.services.RequestStart(c.key), c.starts) << Units(c.program) << " units";
    // A refused start leaves nothing to stop or release.
    if (!c.starts) continue;
    EXPECT_EQ(WaitForState(p, c.key, ServiceState::Running), ServiceState::Running);
    ASSERT_TRUE(p.services.RequestStop(c.key));
    EXPECT_EQ(WaitForState(p, c.key, ServiceState::Stopped), ServiceState::Stopped);
    // The stopped service's process lets go of its program soon after.
    bool deleted = false;
    // Up to 50 tries 100 ms apart, about five seconds, before the copied program counts as still
    // held.
    for (int i = 0; i < 50 && !(deleted = p.files.DeleteFile(c.program)); ++i) p.system.Sleep(100);
    EXPECT_TRUE(deleted) << c.program;
  }
}

}  // namespace
}  // namespace morvanta::testing
