#pragma once
// A small log record: a contact with a customer (a call or a message) at a time. The
// collapsible section list shows one per section title: its time and, by `method`, a
// telephone or a message icon.
#include <cstdint>
#include <string>

struct locus_log {
  std::int64_t customerid = 0;
  std::int64_t user_id = 0;
  std::int64_t addtime = 0;  // seconds since 1970
  std::string memo;
  std::int64_t method = 1;  // 1: a telephone call; anything else: a message
};
