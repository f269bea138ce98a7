// Writing behind the work that makes the bytes: one piece is handed to the file on a
// thread of its own while the next is being made, instead of the two taking turns.
#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace store {

class WriteBehind {
 public:
  WriteBehind() = default;
  ~WriteBehind();  // waits for the write in hand; its failure, if any, is dropped
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Waits for the write before (rethrowing its failure), then starts `write` on a
  // thread of its own; where no thread can be started it runs here. What `write` reads
  // must stay untouched until the next start() or wait().
  void start(std::function<void()> write);
  // Waits for the write in hand; rethrows its failure.
  void wait();

 private:
  std::thread thread_;
  std::exception_ptr failure_;
};

}  // namespace store
