#include "scores/board_page.h"

#include "scores/clock.h"
#include "scores/run_json.h"

const char* const BOARD_PAGE_POLICY = "default-src 'none'; style-src 'unsafe-inline'; "
                                      "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {

const char* const SPEED_NAMES[SPEED_COUNT] = {"Slow", "Normal", "Turbo"};

std::string Table(const char* title, const std::vector<BoardEntry>& entries, bool gameServed)
{
    std::string html = "<h3>" + std::string(title) + "</h3>\n";
    if (entries.empty())
        return html + "<p class=\"none\">none yet</p>\n";
    html += "<table>\n<tr><th>#</th><th>name</th><th>score</th><th>level</th><th>host</th>"
            "<th>date</th><th></th></tr>\n";
    int rank = 0;
    for (const BoardEntry& entry : entries) {
        const std::string recording = ScoresRecordingPath(entry.id);
        html += "<tr><td>" + std::to_string(++rank) + "</td><td class=\"name\">" +
                ScoresEscapeHtml(entry.name) + "</td><td>" + std::to_string(entry.score) +
                "</td><td>" + std::to_string(entry.level) + "</td><td>" +
                ScoresEscapeHtml(entry.host) + "</td><td>" + ScoresShownDate(entry.receivedMs) +
                "</td><td>";
        if (gameServed)
            html += "<a href=\"" + ScoresEscapeHtml(ScoresWatchPath(entry.id)) + "\">watch</a> ";
        html += "<a href=\"" + ScoresEscapeHtml(recording) + "\" download>download</a></td></tr>\n";
    }
    return html + "</table>\n";
}

} // namespace

std::string ScoresEscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ScoresBoardPage(const std::array<Board, SPEED_COUNT>& boards, bool gameServed)
{
    std::string html = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vorlax scores</title>
<style>
body { font-family: sans-serif; margin: 1em auto; max-width: 60em; padding: 0 1em; }
table { border-collapse: collapse; margin-bottom: 1em; }
th, td { padding: 0.2em 0.7em; text-align: left; }
tr:nth-child(even) { background: #eee; }
td.name { white-space: pre; }
p.none { color: #777; }
</style>
</head>
<body>
<h1>Vorlax scores</h1>
<p>Every game here was replayed by the server from its recording; the score is the replay's.
Live games were timed by the server's own clock; offline games were not.)";
    if (gameServed)
        html += " <a href=\"/vorlax.html\">Play</a>";
    html += "</p>\n";
    for (int speed = 0; speed < SPEED_COUNT; ++speed) {
        const Board& board = boards[speed];
        html += "<h2 id=\"speed-" + std::to_string(speed) + "\">" + SPEED_NAMES[speed] + "</h2>\n";
        html += Table("Live", board.live, gameServed);
        html += Table("Offline", board.offline, gameServed);
        if (!board.lapsed.empty())
            html += Table("No longer verify", board.lapsed, gameServed);
    }
    return html + "</body>\n</html>\n";
}
