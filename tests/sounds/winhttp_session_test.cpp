#include "sounds/winhttp_session.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace sonvale;

namespace {

// What a stand-in for WinHttpOpen was asked, and what it answers in turn.
struct Call {
  DWORD access_type;
  DWORD flags;
  bool proxy_named;
};
struct Answer {
  bool opens;
  DWORD error;  // when it does not
};
std::vector<Call> calls;
std::vector<Answer> answers;
bool forward_to_winhttp = false;

HINTERNET WINAPI recording_open(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
  calls.push_back({access_type, flags, proxy != WINHTTP_NO_PROXY_NAME || bypass != WINHTTP_NO_PROXY_BYPASS});
  if (forward_to_winhttp) return WinHttpOpen(agent, access_type, proxy, bypass, flags);
  if (calls.size() > answers.size()) {
    ADD_FAILURE() << "WinHttpOpen called once more than expected";
    SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  const Answer& answer = answers[calls.size() - 1];
  if (answer.opens) return reinterpret_cast<HINTERNET>(calls.size());  // which call opened it
  SetLastError(answer.error);
  return nullptr;
}

constexpr DWORD kAutomatic = WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
constexpr DWORD kDefault = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;

}  // namespace

TEST(WinHttpSession, AsksForTheUsersProxyAndFallsBackOnlyWhereThatIsRefused) {
  const struct Case {
    const char* what;
    std::vector<Answer> answers;
    std::vector<DWORD> access_types;  // asked for, in order
    size_t opened_by;                 // the call whose session is returned; 0: none
    DWORD error;                      // the last error when none is, else 0
  } cases[] = {
      {"Windows 8.1 and later", {{true, 0}}, {kAutomatic}, 1, 0},
      {"older Windows refuses the automatic proxy", {{false, ERROR_INVALID_PARAMETER}, {true, 0}},
       {kAutomatic, kDefault}, 2, 0},
      {"the fallback fails too",
       {{false, ERROR_INVALID_PARAMETER}, {false, ERROR_NOT_ENOUGH_MEMORY}},
       {kAutomatic, kDefault}, 0, ERROR_NOT_ENOUGH_MEMORY},
      {"another failure is not taken for an old system", {{false, ERROR_NOT_ENOUGH_MEMORY}}, {kAutomatic}, 0,
       ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls.clear();
    answers = c.answers;
    const HINTERNET session = open_proxied_session(WINHTTP_FLAG_ASYNC, recording_open);
    const DWORD error = session ? 0 : GetLastError();
    std::vector<DWORD> asked;
    for (const Call& call : calls) {
      asked.push_back(call.access_type);
      EXPECT_EQ(call.flags, static_cast<DWORD>(WINHTTP_FLAG_ASYNC));
      EXPECT_FALSE(call.proxy_named);
    }
    EXPECT_EQ(asked, c.access_types);
    EXPECT_EQ(reinterpret_cast<size_t>(session), c.opened_by);
    EXPECT_EQ(error, c.error);
  }
}

// The system's own WinHTTP takes the automatic proxy at the first try (Wine's takes
// any access type, so only a Windows before 8.1 would show the fallback here).
TEST(WinHttpSession, TheSystemsWinHttpOpensTheAutomaticProxySession) {
  calls.clear();
  forward_to_winhttp = true;
  const HINTERNET session = open_proxied_session(WINHTTP_FLAG_ASYNC, recording_open);
  forward_to_winhttp = false;
  ASSERT_NE(session, nullptr) << GetLastError();
  WinHttpCloseHandle(session);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].access_type, kAutomatic);
}
