/*
 * Keeps the events waiting for the broker in a deque and mirrors it in a line journal. An "N" line
 * gives the next number, "E" and "R" lines hold events (R adds a hexadecimal run), and an "A" line
 * finishes every event up to its number. Load reads the journal once, and Parse rebuilds the
 * deque, renumbering it above every possibly used number when lines are out of order or numbers
 * went out that the journal does not know of. Append and RemoveThrough add lines as events come
 * and go, and Compact rewrites the file as one N line plus the waiting events. healthy_ tracks
 * whether the file takes lines, and leftAlone_ keeps an unusable path untouched.
 */
#include "net/TOutbox.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/SmallFile.h"
#include "platform/files/TAppendFile.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// A week of events takes about 30 MB; a journal past this is none of ours.
constexpr std::uintmax_t MaxJournalBytes = 256u << 20;

// Only backslash, newline and carriage return are escaped, so a word stays on one journal line; it
// may hold blanks because it is always the last field.
std::string EscapeWord(const std::string& word)
{
    std::string out;
    for (const char c : word) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string UnescapeWord(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character yields that character, and a lone trailing
        // backslash is kept; for example, backslash-n becomes a newline and two backslashes become
        // one.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

template <class T> void AppendNumber(std::string& out, T value, int base = 10)
{
    // 24 bytes hold any 64-bit value, with its sign, in base 10 or 16.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value, base).ptr);
}

// The next blank-separated field of `rest`, taken off its front.
std::string_view Field(std::string_view& rest)
{
    const std::size_t blank = rest.find(' ');
    const std::string_view field = rest.substr(0, blank);
    // With no blank left, the whole rest is the field and rest becomes empty; for example, "E 5 3"
    // yields "E", then "5", then "3".
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    return field;
}

template <class T> bool Number(std::string_view field, T& value, int base = 10)
{
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
    // from_chars would accept a leading number followed by other text, so the parse must end at
    // the field's end; an empty field fails.
    return !field.empty() && ec == std::errc() && end == field.data() + field.size();
}

// A sequence number: digits alone. `value` is 0 for digits that give no
// number of ours (0, or past MaxSeq however many there are).
bool SeqField(std::string_view field, std::uint64_t& value)
{
    // Only digits pass, so a sign makes the line unreadable. Digits that overflow or exceed MaxSeq
    // still pass, as 0, which Parse treats as no usable number.
    if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (!Number(field, value) || value > TOutbox::MaxSeq)
        value = 0;
    return true;
}

// Whether writing `file` writes a regular file: nothing is there yet, or a
// regular file is, or a link that leads to one (or to nothing).
bool RegularOrNothing(const std::filesystem::path& file)
{
    std::error_code ec;
    // status follows links, so a link to a regular file counts and a dangling link reports
    // not_found; an error such as denied access yields neither type.
    const auto status = std::filesystem::status(file, ec);
    return status.type() == std::filesystem::file_type::not_found ||
           status.type() == std::filesystem::file_type::regular;
}

} // namespace

TOutbox::TOutbox(std::filesystem::path file, std::size_t capacity, std::uint64_t usedThrough)
    : file_(std::move(file))
    , capacity_(capacity == 0 ? 1 : capacity)
{
    // No number above MaxSeq is taken as used.
    Load(std::min(usedThrough, MaxSeq));
}

TOutbox::~TOutbox() = default;

void TOutbox::Load(std::uint64_t usedThrough)
{
    std::error_code ec;
    if (!file_.parent_path().empty())
        std::filesystem::create_directories(file_.parent_path(), ec);
    const TSmallFileRead read = ReadSmallFile(file_, MaxJournalBytes);
    switch (read.Status) {
    case TSmallFileStatus::Ok:
        Parse(read.Content, usedThrough);
        return;
    case TSmallFileStatus::Missing:
        // With no journal, numbering resumes after the number kept outside it; for example,
        // SeqUsedThrough 41 starts at 42.
        nextSeq_ = usedThrough + 1;
        Compact(); // the journal starts with the next number
        return;
    case TSmallFileStatus::NotRegular:
        damage_ = "is not a regular file";
        break;
    case TSmallFileStatus::TooLarge:
        damage_ = "is too large to be read";
        break;
    case TSmallFileStatus::Unreadable:
        damage_ = "cannot be read";
        break;
    }
    // Whatever is in the way stays as it is; the events live in memory.
    damage_ = "The outbox " + file_.string() + " " + damage_ + ": it is left as it is, and events wait in memory only.";
    nextSeq_ = usedThrough + 1;
    healthy_ = false;
    leftAlone_ = true;
}

void TOutbox::Parse(const std::string& content, std::uint64_t usedThrough)
{
    // In a sound journal the event lines are numbered one after the other,
    // and an "N" line (the next number when it was written) lies between the
    // first event line after it and one past the last.
    std::uint64_t highest = usedThrough; // the highest number known to be used
    std::uint64_t firstEvent = 0, lastEvent = 0;
    std::size_t eventLines = 0;
    std::vector<std::pair<std::uint64_t, std::size_t>> nexts; // an "N" value, event lines before it
    std::size_t lines = 0, unreadable = 0;
    bool disordered = false, torn = false;
    for (std::size_t pos = 0; pos < content.size();) {
        const std::size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) {
            torn = true; // cut short by a crash
            break;
        }
        std::string_view rest(content.data() + pos, nl - pos);
        pos = nl + 1;
        ++lines;
        const std::string_view kind = Field(rest);
        std::uint64_t seq = 0;
        // Every line must be a one-letter kind and a digits-only number; anything else counts as
        // unreadable and disappears at the next compaction.
        if (kind.size() != 1 || !SeqField(Field(rest), seq)) {
            ++unreadable;
            continue;
        }
        if (kind == "N" && seq > 0) {
            // An N line proves every number below it was given, even when those events are gone.
            highest = std::max(highest, seq - 1);
            nexts.emplace_back(seq, eventLines);
        } else if (kind == "A" && seq > 0) {
            // An A line finishes every event up to its number; later event lines stay.
            while (!events_.empty() && events_.front().Seq <= seq)
                events_.pop_front();
            highest = std::max(highest, seq);
        } else if (kind == "E" || kind == "R") {
            TOutboxEvent e;
            e.Seq = seq;
            std::uint64_t run = 0;
            // An R line carries a nonzero hexadecimal run before the count; a bad field or an
            // implausible time drops the whole line rather than keeping half an event.
            if ((kind == "R" && (!Number(Field(rest), run, 16) || run == 0)) || !Number(Field(rest), e.Count) ||
                !Number(Field(rest), e.Time.EpochSeconds) || !Number(Field(rest), e.Time.OffsetSeconds) ||
                !PlausibleTime(e.Time)) {
                ++unreadable;
                continue;
            }
            if (kind == "R")
                e.Run = run;
            e.Word = UnescapeWord(rest);
            if (seq == 0 || (eventLines > 0 && seq != lastEvent + 1))
                disordered = true;
            if (eventLines++ == 0)
                firstEvent = seq;
            lastEvent = seq;
            highest = std::max(highest, seq);
            events_.push_back(std::move(e));
            // Keeps only the newest capacity_ events, as Append would.
            while (events_.size() > capacity_)
                events_.pop_front();
        } else {
            ++unreadable;
        }
    }
    // Checks each N line against the event lines after it. With 3 events before it and events
    // numbered from 20, an N below 23 or above the last event plus one is disordered.
    for (const auto& [next, before] : nexts)
        if (!disordered && before < eventLines && (next < firstEvent + before || next > lastEvent + 1))
            disordered = true;
    // Numbers the journal does not know of went out while it could not be written.
    const bool overtaken = !events_.empty() && usedThrough > events_.back().Seq;

    // nextSeq_ follows the highest number seen in any N, A or event line, or in usedThrough.
    nextSeq_ = highest + 1;
    if (disordered || overtaken) {
        // Numbered anew above every number that may have gone out.
        for (TOutboxEvent& e : events_)
            e.Seq = nextSeq_++;
    }
    // Lines that no longer stand for a waiting event (N, A, dropped and unreadable ones) count
    // toward compaction.
    finishedLines_ = lines > events_.size() ? lines - events_.size() : 0;

    const std::string where = "The outbox " + file_.string();
    const std::string renumbered = "its " + std::to_string(events_.size()) +
                                   " waiting events were kept and numbered anew from " +
                                   std::to_string(events_.empty() ? nextSeq_ : events_.front().Seq) + ".";
    const std::string lost = unreadable == 0 ? std::string()
                                             : std::to_string(unreadable) + (unreadable == 1 ? " line" : " lines") +
                                                   " could not be read";
    if (disordered)
        damage_ = where + " was damaged (event numbers out of order" + (lost.empty() ? "" : "; " + lost) +
                  "): " + renumbered;
    else if (!lost.empty())
        damage_ = where + " was damaged: " + lost + " and " + (unreadable == 1 ? "was" : "were") + " left out." +
                  (overtaken ? " " + renumbered : "");
    else if (overtaken)
        damage_ = where + " missed events while it could not be written: " + renumbered;
    // Renumbered or dropped lines must reach the file before anything is appended, and more than
    // 64 finished lines make the journal be rewritten short.
    if (disordered || overtaken || unreadable > 0 || torn || finishedLines_ > 64)
        Compact();
}

std::string TOutbox::EventLine(const TOutboxEvent& e)
{
    std::string line = e.Run != 0 ? "R " : "E ";
    AppendNumber(line, e.Seq);
    line += ' ';
    if (e.Run != 0) {
        AppendNumber(line, e.Run, 16);
        line += ' ';
    }
    AppendNumber(line, e.Count);
    line += ' ';
    AppendNumber(line, e.Time.EpochSeconds);
    line += ' ';
    AppendNumber(line, e.Time.OffsetSeconds);
    line += ' ';
    line += EscapeWord(e.Word);
    line += '\n';
    return line;
}

bool TOutbox::Compact()
{
    journal_.reset();
    // A path found unusable at load, or now a directory or another non-regular file, is never
    // written.
    if (leftAlone_ || !RegularOrNothing(file_)) {
        healthy_ = false;
        return false;
    }
    std::string content = "N ";
    AppendNumber(content, nextSeq_);
    content += '\n';
    for (const TOutboxEvent& e : events_)
        content += EventLine(e);
    healthy_ = WriteFileAtomically(file_, content);
    // After a rewrite only the N line is finished, so the count restarts at 1.
    if (healthy_)
        finishedLines_ = 1;
    return healthy_;
}

bool TOutbox::AppendLine(const std::string& line, bool sync)
{
    // Compact closes journal_, so after any rewrite or failure the file is reopened for appending;
    // a file deleted meanwhile is first rewritten whole.
    if (!healthy_ || !journal_) {
        // The journal is rewritten whole where it failed or has gone.
        std::error_code ec;
        if ((!healthy_ || !std::filesystem::exists(file_, ec)) && !Compact())
            return false;
        journal_ = std::make_unique<TAppendFile>(file_);
    }
    // Event lines are synced and A lines are not: a lost A line only brings an event back to be
    // sent again, while a lost event line would lose the event.
    const bool ok = journal_->IsOpen() && journal_->Append(line) && (!sync || journal_->Sync());
    if (!ok) {
        journal_.reset();
        healthy_ = false;
    }
    return ok;
}

std::uint64_t TOutbox::Append(std::int32_t count, const std::string& word, const TWallTime& time)
{
    // A full outbox drops its oldest event and journals an A line for it, so a restart does not
    // bring it back. OnDropped fires once per run of drops, until RemoveThrough makes room.
    if (events_.size() >= capacity_) {
        const std::uint64_t oldest = events_.front().Seq;
        events_.pop_front();
        ++dropped_;
        ++finishedLines_;
        if (!dropping_) {
            dropping_ = true;
            if (OnDropped)
                OnDropped(dropped_);
        }
        std::string line = "A ";
        AppendNumber(line, oldest);
        AppendLine(line + "\n", false);
    }
    TOutboxEvent e{nextSeq_++, count, word, time, 0};
    // Records whether this event's line reached the journal.
    lastKept_ = AppendLine(EventLine(e), true);
    events_.push_back(std::move(e));
    return events_.back().Seq;
}

void TOutbox::SetNewestRun(std::uint64_t run)
{
    // Only the event in memory changes; nothing is written to the journal here.
    if (!events_.empty())
        events_.back().Run = run;
}

const TOutboxEvent* TOutbox::Find(std::uint64_t seq) const
{
    if (events_.empty() || seq < events_.front().Seq)
        return nullptr;
    // Events are numbered one after another, so the index is the distance from the first; the Seq
    // check catches a gap. For example, with the first event 10, seq 13 looks at index 3.
    const std::uint64_t i = seq - events_.front().Seq;
    if (i >= events_.size() || events_[static_cast<std::size_t>(i)].Seq != seq)
        return nullptr;
    return &events_[static_cast<std::size_t>(i)];
}

void TOutbox::RemoveThrough(std::uint64_t seq)
{
    std::size_t removed = 0;
    while (!events_.empty() && events_.front().Seq <= seq) {
        events_.pop_front();
        ++removed;
    }
    if (removed == 0)
        return;
    // dropping_ is cleared once there is room again, so the next run of drops is reported afresh.
    if (events_.size() < capacity_)
        dropping_ = false;
    // Counts the removed events plus the A line that records them.
    finishedLines_ += removed + 1;
    // Once finished lines pass 64 and outnumber the waiting events, the journal is rewritten
    // instead of growing; otherwise one A line records the removal.
    if (finishedLines_ > 64 && finishedLines_ > events_.size()) {
        Compact();
    } else {
        std::string line = "A ";
        AppendNumber(line, seq);
        AppendLine(line + "\n", false);
    }
}
