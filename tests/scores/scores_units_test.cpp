// The score server's rules that need no server: which names pass, when a run
// ranks live, how a replay's summary and end become a verdict, and the
// store's migrations on a real SQLite file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scores/live_rule.h"
#include "scores/player_name.h"
#include "scores/rate_limit.h"
#include "scores/replay_summary.h"
#include "scores/sqlite_store.h"

namespace {

TEST(PlayerName, TakesPrintableTextOfOneToTwentyCharacters)
{
    struct Case {
        const char* name;
        bool good;
    };
    const Case cases[] = {
        {"Ann", true},
        {"';DROP TABLE runs;--", true},
        {"<b>&amp;</b>", true},
        {"\xC3\x85sa \xE6\x9D\xB1", true}, // Åsa 東
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         true}, // twenty characters in forty bytes
        {"", false},
        {"abcdefghijklmnopqrstu", false}, // 21
        {"a\x07", false},
        {"a\nb", false},
        {"\x1B[31m", false},
        {"a\x7F", false},
        {"a\xC2\x85", false}, // NEL, a C1 control
        {"a\xE2\x80\xAE"
         "b",
         false}, // right-to-left override
        {"a\xE2\x80\x8B"
         "b",
         false}, // zero-width space
        {"\xEF\xBB\xBF"
         "a",
         false},                     // byte-order mark
        {"\xC0\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"a\xC3", false},            // cut short
        {" a", false},
        {"a ", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(ScoresCheckName(c.name, &reason), c.good) << '"' << c.name << '"';
        EXPECT_EQ(reason.empty(), c.good) << reason;
    }
}

Verdict VerifiedIn(const char* session, long long sessionMs, long long endMs,
                   long long gameStartMs = 0)
{
    Verdict verdict;
    verdict.state = RUN_VERIFIED;
    verdict.ms = endMs;
    verdict.gameMs = gameStartMs;
    if (session != nullptr)
        verdict.session = SessionMark{session, 0, sessionMs};
    return verdict;
}

TEST(LiveRule, TheServersClockMustSeeTheGamesTimeWithinItsLeeway)
{
    const long long created = 1'000'000, game = 600'000;
    const long long leeway = LIVE_LEEWAY_MS + game * LIVE_LEEWAY_PERCENT / 100;
    const SessionFacts fresh{created, std::nullopt};
    const Verdict verdict = VerifiedIn("s", 500, 500 + game, 500);
    EXPECT_TRUE(ScoresChooseBoard(verdict, 7, created + game, fresh).live);
    EXPECT_TRUE(ScoresChooseBoard(verdict, 7, created + game - leeway, fresh).live);
    EXPECT_FALSE(ScoresChooseBoard(verdict, 7, created + game - leeway - 1, fresh).live);
    // Played slower than real time: still live.
    EXPECT_TRUE(ScoresChooseBoard(verdict, 7, created + 3 * game, fresh).live);
    // A submission stamped before its session (a clock set back) is not.
    EXPECT_FALSE(ScoresChooseBoard(verdict, 7, created - 10 * game, fresh).live);
    // The whole game is timed: a session line written just before the end
    // of a game played in no time does not make it live.
    const Verdict lateLine = VerifiedIn("s", game - 100, game, 0);
    EXPECT_FALSE(ScoresChooseBoard(lateLine, 7, created + 1000, fresh).live);
}

TEST(LiveRule, ASessionRanksOneRun)
{
    const Verdict verdict = VerifiedIn("s", 0, 1000);
    const SessionFacts taken{0, 7};
    EXPECT_TRUE(ScoresChooseBoard(verdict, 7, 5000, taken).live); // its own run, reverified
    const BoardChoice other = ScoresChooseBoard(verdict, 8, 5000, taken);
    EXPECT_FALSE(other.live);
    EXPECT_EQ(other.offlineReason, "its session already ranked run 7");
    EXPECT_FALSE(ScoresChooseBoard(VerifiedIn(nullptr, 0, 1000), 8, 5000, std::nullopt).live);
    EXPECT_FALSE(ScoresChooseBoard(verdict, 8, 5000, std::nullopt).live);
}

constexpr const char* VERIFIED_SUMMARY =
    R"({"verdict": "verified", "host": "qt", "speed": 1, "ticks": 29919, "ms": 600000,
        "score": 1230, "level": 3, "lives": 0, "over": true, "speeds": [2, 1],
        "game": {"tick": 0, "ms": 0}, "session": {"id": "abc", "tick": 12, "ms": 250},
        "differs": null, "error": null})";

TEST(ReplaySummary, AVerifiedSummaryGivesTheReplaysRecord)
{
    const Verdict verdict = ScoresVerdictFromSummary(VERIFIED_SUMMARY, 0);
    ASSERT_EQ(verdict.state, RUN_VERIFIED) << verdict.errorReason;
    EXPECT_EQ(verdict.score, 1230);
    EXPECT_EQ(verdict.level, 3);
    EXPECT_EQ(verdict.BoardSpeed(), 1); // the slowest it was played at
    ASSERT_TRUE(verdict.session.has_value());
    EXPECT_EQ(verdict.session->ms, 250);
}

TEST(ReplaySummary, WhatDoesNotReadAsOneIsRefused)
{
    struct Case {
        std::string text;
        int status;
        RunState state;
    };
    const std::string verified = VERIFIED_SUMMARY;
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = verified;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const Case cases[] = {
        {verified, 1, RUN_REFUSED}, // a verdict its exit status denies
        {verified, 2, RUN_REFUSED},
        {"", 0, RUN_REFUSED},
        {"{\"verdict\": \"verified\"", 0, RUN_REFUSED},
        {replaced("\"score\": 1230", "\"score\": \"1230\""), 0, RUN_REFUSED},
        {replaced("\"speeds\": [2, 1]", "\"speeds\": [7]"), 0, RUN_REFUSED},
        {R"({"verdict": "differs", "differs": {"tick": 300, "line": 45, "parts": ["shot"]}})", 1,
         RUN_DIVERGED},
        {R"({"verdict": "refused", "error": {"line": 3, "reason": "no host line"}})", 2,
         RUN_REFUSED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoresVerdictFromSummary(c.text, c.status).state, c.state) << c.text;
    const Verdict stoodStill = ScoresVerdictFromSummary(
        R"({"verdict": "differs", "differs": {"tick": 9, "line": 0, "parts": [],
            "reason": "the game stands paused where the recording goes on"}})",
        1);
    EXPECT_EQ(stoodStill.differsReason, "the game stands paused where the recording goes on");
    const Verdict refused = ScoresVerdictFromSummary(cases[7].text, 2);
    EXPECT_EQ(refused.errorLine, 3);
    EXPECT_EQ(refused.errorReason, "no host line");
    // The host and the session come from the file: kept only as words.
    const Verdict odd =
        ScoresVerdictFromSummary(replaced("\"host\": \"qt\"", "\"host\": \"<script>\""), 0);
    EXPECT_EQ(odd.host, "other");
}

TEST(ReplaySummary, AReplayThatBrokeALimitIsRefusedAndOneNeverStartedGivesNoVerdict)
{
    std::string problem;
    ReplayOutcome unstarted;
    unstarted.startError = "no such program";
    EXPECT_FALSE(ScoresVerdictFromReplay(unstarted, &problem).has_value());
    EXPECT_EQ(problem, "no such program");

    const auto refusedFor = [&](ReplayOutcome outcome) {
        outcome.started = true;
        const auto verdict = ScoresVerdictFromReplay(outcome, &problem);
        return verdict && verdict->state == RUN_REFUSED && verdict->errorLine == 0;
    };
    ReplayOutcome timedOut;
    timedOut.timedOut = true;
    timedOut.output = VERIFIED_SUMMARY; // what it printed before does not count
    EXPECT_TRUE(refusedFor(timedOut));
    ReplayOutcome flooded;
    flooded.outputTooLong = true;
    EXPECT_TRUE(refusedFor(flooded));
    for (const int signal : {SIGXCPU, SIGKILL, SIGSEGV, SIGABRT, SIGXFSZ}) {
        ReplayOutcome killed;
        killed.signal = signal;
        killed.output = VERIFIED_SUMMARY;
        EXPECT_TRUE(refusedFor(killed)) << signal;
    }
}

TEST(RateLimit, CountsAnIpv6ClientByItsSlash64)
{
    EXPECT_EQ(ScoresRateKey("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ScoresRateKey("2001:db8:1:2:aaaa::1"), ScoresRateKey("2001:db8:1:2:bbbb::2"));
    EXPECT_NE(ScoresRateKey("2001:db8:1:2::1"), ScoresRateKey("2001:db8:1:3::1"));
    EXPECT_EQ(ScoresRateKey("::ffff:10.0.0.1"), "10.0.0.1");

    RateLimit limit(60, 2);
    int retry = 0;
    EXPECT_TRUE(limit.Take(ScoresRateKey("2001:db8::1"), &retry));
    EXPECT_TRUE(limit.Take(ScoresRateKey("2001:db8::2"), &retry));
    EXPECT_FALSE(limit.Take(ScoresRateKey("2001:db8::3"), &retry));
    EXPECT_GT(retry, 0);
    EXPECT_TRUE(limit.Take(ScoresRateKey("2001:db9::1"), &retry));
}

TEST(SqliteStore, MigratesOnceAndRefusesANewerSchema)
{
    const std::string dir = testing::TempDir() + "scores-store-" + std::to_string(getpid());
    const std::string path = dir + "/made/here/scores.db";
    std::filesystem::remove_all(dir);
    {
        SqliteScoreStore store(path); // makes the folders and the schema
        NewRun run;
        run.sha256 = "aa";
        run.name = "Ann";
        run.recording = "bytes";
        EXPECT_TRUE(store.AddRun(run).created);
    }
    {
        SqliteScoreStore again(path); // migrations already applied: nothing lost
        EXPECT_EQ(again.RunIds().size(), 1U);
        EXPECT_EQ(again.QueuedCount(), 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_migrations VALUES (999, 0)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_THROW(SqliteScoreStore newer(path), StoreError);
    std::filesystem::remove_all(dir);
}

} // namespace
