/*
 * Renders the simulated encoder's deck and the effect of its controls, as indented text or as
 * JSON, and returns a string that ends in a newline. The two functions are independent and keep no
 * state: each branches on the format first, then reads the report or step it was given. In JSON,
 * nested objects write into the same growing string, so an inner one has to end before the outer
 * one goes on. Nothing here talks to the encoder, so what is shown is only as true as the values
 * the caller filled in.
 */
#include "cli/sim_report.h"

#include "trace/json_writer.h"

namespace cli {

using trace::JsonObject;

std::string FormatDeck(const DeckReport& deck, Format format,
                       std::optional<std::size_t> line) {
  std::string out;
  if (format == Format::kJson) {
    {
      // The object writes into `out` by reference, and the block ends its life before `out` is
      // returned, so the JSON is complete by then.
      JsonObject object(out);
      object.String("sim", "cards");
      std::string& cards = object.Key("cards");
      cards += '[';
      for (const DeckCard& card : deck.cards) {
        // The comma depends on the index, not on the position in the list: the first card must
        // have index 0 and later ones a higher index. A list starting at 1 would open with a
        // comma.
        if (card.index > 0) cards += ',';
        JsonObject entry(cards);
        entry.Number("index", card.index);
        entry.String("name", card.name);
        entry.String("cardHexStr", card.card_data);
        // Here `inField` is a flag on each card, while the member of the same name on the outer
        // object is the index itself, or null when it is negative.
        entry.Bool("inField", card.index == deck.in_field);
      }
      cards += ']';
      if (deck.in_field >= 0) {
        object.Number("inField", deck.in_field);
      } else {
        object.Null("inField");
      }
      object.Bool("readFails", deck.read_fails);
      object.Number("slowMs", deck.slow_ms);
      object.Bool("noAnswer", deck.no_answer);
      {
        // Its own block closes this object before the line number is added to the outer one.
        // Functions are the keys, so keys are unique only if the list names each function once.
        JsonObject fail_next(object.Key("failNext"));
        for (const PendingFailure& failure : deck.fail_next) {
          fail_next.Number(failure.function, failure.status);
        }
      }
      object.Line(line);
    }
    return out + "\n";
  }
  out = std::string("sim: the deck (* in the field; reads ") +
        (deck.read_fails ? "fail" : "work") + ")\n";
  for (const DeckCard& card : deck.cards) {
    out += card.index == deck.in_field ? "  * " : "    ";
    out.append(std::to_string(card.index)).append("  ").append(card.name);
    out.append("\n        ").append(card.card_data).append("\n");
  }
  if (deck.in_field < 0) out += "  no card in the field\n";
  out += "sim: faults: ";
  std::string faults;
  // Puts the separator before every fault but the first. With reads failing and a delay of 50 the
  // line becomes "read-fails on, slow 50"; with no fault set, `faults` stays empty and "none" is
  // printed.
  const auto add = [&faults](const std::string& fault) {
    faults += (faults.empty() ? "" : ", ") + fault;
  };
  if (deck.read_fails) add("read-fails on");
  if (deck.slow_ms > 0) add("slow " + std::to_string(deck.slow_ms));
  if (deck.no_answer) add("hang on");
  for (const PendingFailure& failure : deck.fail_next) {
    add("fail-next " + failure.function + " " + std::to_string(failure.status));
  }
  return out + (faults.empty() ? "none" : faults) + "\n";
}

std::string FormatSimChange(const SimStep& step, std::string_view card_name,
                            Format format, std::optional<std::size_t> line) {
  if (format == Format::kJson) {
    std::string out;
    {
      JsonObject object(out);
      switch (step.action) {
        // The function is dereferenced unchecked, so a fail-next step must carry one; parsing
        // refuses the command otherwise.
        case SimStep::Action::kFailNext:
          object.String("sim", "fail-next");
          object.String("function", quabel::Describe(*step.function).name);
          object.Number("status", step.status);
          break;
        case SimStep::Action::kPut:
        case SimStep::Action::kPutData:
          object.String(
              "sim", step.action == SimStep::Action::kPut ? "put" : "put-data");
          // A negative card means an empty field, shown as null and without a name. Parsing
          // put-data leaves `card` at -1, so an index appears here only when the caller has set it
          // after the control ran.
          if (step.card >= 0) {
            object.Number("card", step.card);
            object.String("name", card_name);
          } else {
            object.Null("card");
          }
          break;
        case SimStep::Action::kReadFails:
          object.String("sim", "read-fails");
          object.Bool("on", step.on);
          break;
        case SimStep::Action::kSlow:
          object.String("sim", "slow");
          object.Number("ms", step.ms);
          break;
        case SimStep::Action::kHang:
          object.String("sim", "hang");
          object.Bool("on", step.on);
          break;
        case SimStep::Action::kReset:
        case SimStep::Action::kCards:
          object.String("sim", "reset");
          break;
      }
      object.Line(line);
    }
    return out + "\n";
  }
  switch (step.action) {
    case SimStep::Action::kFailNext:
      return "sim: the next " +
             std::string(quabel::Describe(*step.function).name) + " returns " +
             std::to_string(step.status) + "\n";
    case SimStep::Action::kPut:
    case SimStep::Action::kPutData:
      if (step.card < 0) return "sim: no card in the field\n";
      return "sim: card " + std::to_string(step.card) + " in the field, " +
             std::string(card_name) + "\n";
    case SimStep::Action::kReadFails:
      return step.on ? "sim: every read fails\n" : "sim: reads work again\n";
    case SimStep::Action::kSlow:
      // Zero removes the delay, so it gets a sentence of its own instead of "takes 0 ms".
      if (step.ms == 0) return "sim: calls answer at once again\n";
      return "sim: every call takes " + std::to_string(step.ms) + " ms\n";
    case SimStep::Action::kHang:
      return step.on ? "sim: calls wait without an answer until hang off\n"
                     : "sim: calls answer again\n";
    // Leaves the switch for the final return, which also gives the function a result on every
    // path.
    case SimStep::Action::kReset:
    case SimStep::Action::kCards:
      break;
  }
  return "sim: back to the start: port closed, the start card in the field, "
         "reads work, calls answer at once\n";
}

}  // namespace cli
