// The encoder monitor's own texts, one copy for every front end; the parts
// it shares with the encoder panel keep the panel's texts.
#ifndef MONITOR_MONITOR_TEXTS_H_
#define MONITOR_MONITOR_TEXTS_H_

#include <array>
#include <string_view>

namespace monitor {

// What --help says after its usage line, on every system.
inline constexpr std::string_view kMonitorHelp =
    "Hosts the desk's simulated encoder, which every program of yours that\n"
    "loads the simulated encoder joins, and shows each program's calls.\n"
    "When another monitor hosts it already, shows that host's calls.\n"
    "QUABEL_ENCODER=NAME hosts the encoder of that name instead of the\n"
    "desk's default.\n"
    "\n"
    "  --open FILE  show the calls of a saved trace instead (the JSON Lines\n"
    "               of the monitor's Save, quabel --json, quabel watch --json\n"
    "               or the spy's log): no encoder is hosted and no fault is\n"
    "               set. Each line is checked; a bad one is named and\n"
    "               nothing is shown. The newest 20000 calls are kept.\n"
    "\n"
    "Exit status: 0 after the window is closed, 1 when the encoder cannot be\n"
    "hosted or the simulated encoder cannot be loaded, 2 for a mistake in\n"
    "the command line or QUABEL_ENCODER, no display, or a trace that cannot\n"
    "be read or holds a bad line.\n";
inline constexpr std::string_view kMonitorTitle =
    "发卡器监视器[Encoder monitor]";
// Above the trace: which desk's encoder this is, and where programs reach
// it.
inline constexpr std::string_view kHostText = "桌面发卡器[Desk's encoder]：";
// In place of the socket's path, in a monitor that watches the host another
// monitor runs: that monitor's process, or that none serves the name now.
inline constexpr std::string_view kWatchingText =
    "旁观进程的承载[watching the host of process] ";
inline constexpr std::string_view kNoHostText =
    "无承载，等待中[no host serves it; waiting for one]";
inline constexpr std::string_view kProcessFilterText = "进程[&Process]";
inline constexpr std::string_view kAllProcessesText = "全部[All processes]";
inline constexpr std::string_view kCallsText = "各程序的调用[&Calls]";
inline constexpr std::string_view kDetailsText = "所选调用[Selected call]";
inline constexpr std::string_view kSummaryText = "按函数汇总[Summary]";
// The trace's columns, left to right.
inline constexpr std::array<std::string_view, 6> kCallColumns = {
    "时间[Time]",     "进程[PID]",    "程序[Program]",
    "函数[Function]", "状态[Status]", "耗时[ms]"};
// Beside a call the spy saw go into the maker's library.
inline constexpr std::string_view kThroughSpyText =
    "经监视库进入厂商库[through the spy, into the maker's library]";
// The same in the table's narrow program column.
inline constexpr std::string_view kThroughSpyShortText = "经监视库[spy]";
inline constexpr std::string_view kDroppedText =
    "条记录丢失[records lost before it]";
inline constexpr std::string_view kFaultGroupText = "注入故障[Faults]";
inline constexpr std::string_view kFailNextText =
    "下次调用返回[The next call of]";
inline constexpr std::string_view kFailStatusText = "状态[returns &status]";
inline constexpr std::string_view kSetFailNextText = "设置[Se&t]";
inline constexpr std::string_view kSlowText = "慢速[Sl&ow: every call takes]";
inline constexpr std::string_view kMillisecondsSuffix = " ms";
inline constexpr std::string_view kNoAnswerText =
    "不应答[&No answer: calls wait until cleared]";
inline constexpr std::string_view kPutDataGroupText =
    "按卡数据放卡[Lay a card by its data]";
inline constexpr std::string_view kPutDataText = "卡数据[Card &data string]";
inline constexpr std::string_view kLayCardText = "放卡[&Lay card]";
inline constexpr std::string_view kSaveDialogTitle =
    "保存调用记录[Save the calls]";
inline constexpr std::string_view kSaveFileName = "调用记录.jsonl";
// A saved trace in place of the desk's encoder: after the title, and above
// the trace where the host's name stands otherwise.
inline constexpr std::string_view kFileTitleText = "调用记录文件[saved trace] ";
inline constexpr std::string_view kFileText = "调用记录文件[Saved trace]：";
inline constexpr std::string_view kFileCallsText = " 条调用[calls]";
inline constexpr std::string_view kFileSkippedText =
    " 行未列出（控制、未转发或未调用）[rows left out: controls, calls not "
    "forwarded or not made]";
inline constexpr std::string_view kFileLeftOutText =
    " 条最早的调用超出上限，未列出[oldest calls left out, beyond the limit "
    "of]";
inline constexpr std::string_view kJsonLinesFilesName =
    "JSON Lines[JSON Lines]";

}  // namespace monitor

#endif  // MONITOR_MONITOR_TEXTS_H_
