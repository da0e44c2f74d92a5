// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace walsmith {

// Every line the tool prints goes through a sink, so a run can be captured in
// memory by tests or buffered per texture and replayed in order.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
    // Hands on what was written so far, for a run that stays on (the watch modes): a line
    // must be seen when it is printed, not when the run ends.
    virtual void flush() {}
};

// Writes to the process's standard output and standard error.
class StdioSink final : public MessageSink {
  public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;
    void flush() override;
};

enum class Stream { out, err };

// Keeps every message in order, so it can be inspected or replayed later.
class BufferSink final : public MessageSink {
  public:
    void out(std::string_view text) override { add(Stream::out, text); }
    void err(std::string_view text) override { add(Stream::err, text); }

    // The texts written to one stream, joined.
    std::string text(Stream stream) const;
    // Writes every message to `target`, in the order they arrived.
    void replay(MessageSink& target) const;

  private:
    void add(Stream stream, std::string_view text);
    std::vector<std::pair<Stream, std::string>> messages_;
};

// Passes every message on to `target` and hands it on at once: a run that stays on shows each
// line of its first run as it comes, not when a buffer fills.
class FlushingSink final : public MessageSink {
  public:
    explicit FlushingSink(MessageSink& target) : target_(target) {}
    void out(std::string_view text) override {
        target_.out(text);
        target_.flush();
    }
    void err(std::string_view text) override {
        target_.err(text);
        target_.flush();
    }
    void flush() override { target_.flush(); }

  private:
    MessageSink& target_;
};

// Passes every message on to `target` with `stamp()` (the watch modes' time of day) at the
// start of each of its lines, on either stream.
class StampedSink final : public MessageSink {
  public:
    StampedSink(MessageSink& target, std::function<std::string()> stamp)
        : target_(target), stamp_(std::move(stamp)) {}
    void out(std::string_view text) override { target_.out(stamped(text, out_at_line_start_)); }
    void err(std::string_view text) override { target_.err(stamped(text, err_at_line_start_)); }
    void flush() override { target_.flush(); }

  private:
    std::string stamped(std::string_view text, bool& at_line_start) const;
    MessageSink& target_;
    std::function<std::string()> stamp_;
    bool out_at_line_start_ = true;
    bool err_at_line_start_ = true;
};

}  // namespace walsmith
