// Call-graph records of pass 0 (FNINFO, FNCONF, FNALIGN).
//
// The call graph and the compiled stack are built from these records; until
// that is in place the records are kept as read, with the input and module
// that held them, so that nothing the allocation needs is lost.
#include "binder/binder.h"

namespace binder {

std::vector<CallRecord> g_callRecords;

void call_reset() { g_callRecords.clear(); }

static void keep(uint8_t type, std::span<const uint8_t> body) {
  CallRecord r;
  r.type = type;
  r.file = static_cast<uint16_t>(pos.input);
  r.module = static_cast<uint16_t>(pos.moduleIndex < 0 ? 0 : pos.moduleIndex);
  r.body.assign(body.begin(), body.end());
  g_callRecords.push_back(std::move(r));
}

void rec_fninfo(std::span<const uint8_t> body) { keep(REC_FNINFO, body); }
void rec_fnconf(std::span<const uint8_t> body) { keep(REC_FNCONF, body); }
void rec_fnalign(std::span<const uint8_t> body) { keep(REC_FNALIGN, body); }

}  // namespace binder
