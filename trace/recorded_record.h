// A call read back from a trace as the call layer records one made now, so
// what was recorded prints, compares and shows like a call made here.
#ifndef TRACE_RECORDED_RECORD_H_
#define TRACE_RECORDED_RECORD_H_

#include "cardlib/card_calls.h"
#include "trace/trace_reader.h"

namespace trace {

// Every input and output in the function's order; `call` is one ReadCall
// returned without `skipped`, so it holds all of them.
cardlib::CallRecord RecordOf(const RecordedCall& call);

}  // namespace trace

#endif  // TRACE_RECORDED_RECORD_H_
