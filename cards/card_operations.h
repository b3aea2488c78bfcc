// The operations behind the main window's buttons. Each reads and writes the
// window only through CardWindow and reports through ReportBox, so it runs
// the same under the real window and under a test's recording fakes.
#ifndef CARDS_CARD_OPERATIONS_H_
#define CARDS_CARD_OPERATIONS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "cards/card_window.h"
#include "platform/ui.h"

namespace cards {

class CardOperations {
 public:
  CardOperations(cardlib::CardLibrary& library, CardWindow& window,
                 platform::ReportBox& reports, platform::BusyCursor& cursor,
                 const platform::Clock& clock)
      : library_(library),
        window_(window),
        reports_(reports),
        cursor_(cursor),
        clock_(clock) {}

  // Reads the card on the encoder into CardDataBuf. True when a card was
  // read and lies on the encoder; otherwise the reason has been reported.
  bool ReadCardAndCheck();
  // The text that CardDataBuf holds, up to its first NUL, as of the last
  // read.
  const std::string& CardDataText() const { return card_data_text_; }

  void ShowCardRead();         // BitBtn3: serial number and M1 ID
  void ReadHotelIdFromCard();  // Button3: may throw platform::ConversionError
  void IssueGuestCard();       // BitBtn2
  void EraseCard();            // BitBtn5
  void ShowCardType();         // BitBtn7
  void ShowGuestLockNo();      // BitBtn8
  void ShowGuestCheckout();    // BitBtn9
  void OpenPort();             // Button1
  void SoundBuzzer();          // BitBtn1
  void ShowLibraryVersion();   // BitBtn6

 private:
  // One of the library's two guest card decoders.
  using GuestDecoder = cardlib::TextResult (cardlib::CardLibrary::*)(
      std::int32_t co_id, const cardlib::LibraryText& card_hex_str);
  // Has `decode` (the library's `function`) decode the card data shown in
  // edt_CardData for the hotel in edt_coID. The decoded text; nothing when
  // the library was not called or decoded nothing, which is then reported.
  std::optional<std::string> DecodeGuestCard(GuestDecoder decode,
                                             std::string_view function);
  // The guest-card decode outcomes shared by the lock number and check-out
  // time buttons, for every status but 0.
  void ReportGuestDecodeFailure(std::int32_t status);
  void ShowCardDataInWindow();
  // Shows a card data string the library returned in edt_CardData and
  // remembers its bytes, so that they can go back exactly as they came.
  void ShowLibraryCardData(std::string bytes, std::string utf8);
  // What edt_CardData holds, for the library: the remembered bytes while the
  // box still shows their text, else the box's text in GB2312.
  cardlib::LibraryText CardDataForLibrary() const;
  // The program declined to call `function`: `what` has no GB2312 form.
  void ReportNotCalled(std::string_view what, std::string_view function);

  cardlib::CardLibrary& library_;
  CardWindow& window_;
  platform::ReportBox& reports_;
  platform::BusyCursor& cursor_;
  const platform::Clock& clock_;
  // The last card read, kept for the program's lifetime; the library writes
  // into it directly, so what a read leaves alone stays as it was.
  // The name is the program's own, kept so the code reads as its design does.
  // NOLINTNEXTLINE(readability-identifier-naming)
  std::array<char, cardlib::kCardDataBufferSize> CardDataBuf{};
  // CardDataBuf's text as the last read left it: its bytes, and decoded.
  std::string card_data_bytes_;
  std::string card_data_text_;
  // The last card data string the library returned that edt_CardData was
  // given: the bytes as they came and the UTF-8 the box was given. Decoding
  // is not reversible where the bytes are no GB2312, hence both.
  struct ShownCardData {
    std::string bytes;
    std::string utf8;
  };
  std::optional<ShownCardData> shown_card_data_;
};

}  // namespace cards

#endif  // CARDS_CARD_OPERATIONS_H_
