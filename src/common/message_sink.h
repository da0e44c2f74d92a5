// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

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
};

// Writes to the process's standard output and standard error.
class StdioSink final : public MessageSink {
  public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;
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

}  // namespace walsmith
