// The encoder panel's own texts, one copy for every front end. A '&' marks
// the letter that reaches a control with Alt, which Qt and Win32 both read
// the same way; WithoutMnemonic gives the plain text (accessible names).
#ifndef PANEL_PANEL_TEXTS_H_
#define PANEL_PANEL_TEXTS_H_

#include <string>
#include <string_view>

namespace panel {

inline constexpr std::string_view kPanelTitle = "发卡器面板[Encoder]";
inline constexpr std::string_view kSimulatorGroupText =
    "模拟发卡器控制[Simulated encoder controls]";
inline constexpr std::string_view kNoCardText = "无卡[No card]";
inline constexpr std::string_view kCardInFieldText =
    "感应区的卡[Card in the &field]";
inline constexpr std::string_view kReadFailsText = "读卡失败[&Read fails]";
inline constexpr std::string_view kNoAnswerText = "不应答[&No answer]";
// Every call takes this many milliseconds; 0 for none.
inline constexpr std::string_view kSlowText = "慢速毫秒[Slo&w, ms]";
inline constexpr std::string_view kCardDataText = "卡数据[Card data]";
inline constexpr std::string_view kTraceText = "调用记录[Call &trace]";
inline constexpr std::string_view kSaveText = "保存[&Save]…";
inline constexpr std::string_view kCopyText = "复制[&Copy]";
inline constexpr std::string_view kClearText = "清除[C&lear]";
// The save dialog: its title, the name it proposes and its file types.
inline constexpr std::string_view kSaveDialogTitle =
    "保存调用记录[Save the call trace]";
inline constexpr std::string_view kSaveFileName = "调用记录.txt";
inline constexpr std::string_view kTextFilesName = "文本文件[Text files]";
inline constexpr std::string_view kAllFilesName = "所有文件[All files]";

// `text` with each mnemonic '&' taken out ("&&" stays one '&').
std::string WithoutMnemonic(std::string_view text);

// "已加载的库[Loaded library]：<kind>\n<path>": which library the panel
// watches, the simulated encoder or the maker's, and the file it came from.
std::string LoadedLibraryText(bool simulated_encoder, std::string_view path);

}  // namespace panel

#endif  // PANEL_PANEL_TEXTS_H_
