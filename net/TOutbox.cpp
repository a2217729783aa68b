#include "net/TOutbox.h"

#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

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
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads a number and the blank after it from the front of `text`.
template <class T>
bool TakeNumber(std::string_view& text, T& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty()) {
        if (text.front() != ' ')
            return false;
        text.remove_prefix(1);
    }
    return true;
}

} // namespace

TOutbox::TOutbox(std::filesystem::path file, std::size_t capacity)
    : file_(std::move(file))
    , capacity_(capacity == 0 ? 1 : capacity)
{
    Load();
}

TOutbox::~TOutbox()
{
    if (journal_ != nullptr)
        std::fclose(journal_);
}

void TOutbox::Load()
{
    std::error_code ec;
    if (!file_.parent_path().empty())
        std::filesystem::create_directories(file_.parent_path(), ec);
    std::string content;
    if (std::filesystem::is_regular_file(file_, ec)) {
        std::ifstream in(file_, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (std::filesystem::exists(file_, ec)) {
        healthy_ = false; // something else is in the way; the events live in memory
        return;
    }

    std::size_t lines = 0;
    std::size_t pos = 0;
    std::uint64_t lastEvent = 0;
    bool damaged = false;
    while (pos < content.size()) {
        const std::size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) {
            damaged = true; // cut short by a crash
            break;
        }
        std::string_view line(content.data() + pos, nl - pos);
        pos = nl + 1;
        ++lines;
        if (line.size() < 3 || line[1] != ' ') {
            damaged = true;
            continue;
        }
        const char kind = line[0];
        line.remove_prefix(2);
        std::uint64_t seq = 0;
        if (!TakeNumber(line, seq) || seq == 0) {
            damaged = true;
            continue;
        }
        if (kind == 'N') {
            if (seq > nextSeq_)
                nextSeq_ = seq;
        } else if (kind == 'A') {
            while (!events_.empty() && events_.front().Seq <= seq)
                events_.pop_front();
            if (seq + 1 > nextSeq_)
                nextSeq_ = seq + 1;
        } else if (kind == 'E') {
            TOutboxEvent e;
            e.Seq = seq;
            std::int64_t epoch = 0;
            if (!TakeNumber(line, e.Count) || !TakeNumber(line, epoch) || !TakeNumber(line, e.Time.OffsetSeconds)
                || seq <= lastEvent) {
                damaged = true;
                continue;
            }
            e.Time.EpochSeconds = epoch;
            e.Word = UnescapeWord(line);
            lastEvent = seq;
            nextSeq_ = std::max(nextSeq_, seq + 1);
            events_.push_back(std::move(e));
            while (events_.size() > capacity_)
                events_.pop_front();
        } else {
            damaged = true;
        }
    }
    finishedLines_ = lines > events_.size() ? lines - events_.size() : 0;
    if (damaged || finishedLines_ > 64)
        Compact();
}

std::string TOutbox::EventLine(const TOutboxEvent& e) const
{
    return "E " + std::to_string(e.Seq) + " " + std::to_string(e.Count) + " " + std::to_string(e.Time.EpochSeconds)
           + " " + std::to_string(e.Time.OffsetSeconds) + " " + EscapeWord(e.Word) + "\n";
}

bool TOutbox::Compact()
{
    if (journal_ != nullptr) {
        std::fclose(journal_);
        journal_ = nullptr;
    }
    std::string content = "N " + std::to_string(nextSeq_) + "\n";
    for (const TOutboxEvent& e : events_)
        content += EventLine(e);
    healthy_ = WriteFileAtomically(file_, content);
    if (healthy_)
        finishedLines_ = 1;
    return healthy_;
}

bool TOutbox::AppendLine(const std::string& line, bool sync)
{
    if (!healthy_ && !Compact())
        return false; // the journal is rewritten whole once it can be
    if (journal_ == nullptr)
        journal_ = std::fopen(file_.string().c_str(), "ab");
    bool ok = journal_ != nullptr && std::fwrite(line.data(), 1, line.size(), journal_) == line.size()
              && std::fflush(journal_) == 0;
    if (ok && sync)
        ok = fsync(fileno(journal_)) == 0;
    if (!ok) {
        // A part of a line may have reached the file: rewrite it whole next time.
        if (journal_ != nullptr)
            std::fclose(journal_);
        journal_ = nullptr;
        healthy_ = false;
    }
    return ok;
}

std::uint64_t TOutbox::Append(std::int32_t count, const std::string& word, const TWallTime& time)
{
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
        AppendLine("A " + std::to_string(oldest) + "\n", false);
    }
    TOutboxEvent e{nextSeq_++, count, word, time};
    AppendLine(EventLine(e), true);
    events_.push_back(std::move(e));
    return events_.back().Seq;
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
    if (events_.size() < capacity_)
        dropping_ = false;
    finishedLines_ += removed + 1;
    if (finishedLines_ > 64 && finishedLines_ > events_.size())
        Compact();
    else
        AppendLine("A " + std::to_string(seq) + "\n", false);
}
