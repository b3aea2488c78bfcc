/*
 * Renders finished calls and simulator controls as strings; writing them out is left to the
 * caller. FormatCall takes a JSON or a text path, and both run DecodeOutputs on the same record,
 * so the two formats draw on one set of decoded fields. DecodeOutputs chooses a decoder by the
 * function's name and collects fields in the order it meets them. FormatDeck and FormatSimChange
 * cover the simulated encoder in the same two formats. JSON grows in one string shared by nested
 * JsonObject values, so an inner object must leave its scope before its parent goes on.
 */
#include "cli/report.h"

#include <algorithm>
#include <cstdio>

#include "cards/card_data.h"
#include "cli/json.h"
#include "panel/call_trace.h"
#include "platform/errors.h"
#include "platform/gb2312.h"

namespace cli {
namespace {

// A text as JSON has it: decoded, and the bytes that crossed.
void TextMember(JsonObject& object, const cardlib::TracedValue& value) {
  JsonObject text(object.Key(value.name));
  text.String("text", platform::DecodeGb2312(value.bytes));
  text.String("hex", CompactHex(value.bytes));
}

// A code as one character, or as \xNN where it is no printable ASCII.
std::string CodeText(char code) {
  const auto byte = static_cast<unsigned char>(code);
  // Space (0x20) is the first code shown as itself and "~" (0x7E) the last; delete (0x7F) and the
  // bytes from 0x80 on take the hex form.
  if (byte >= 0x20 && byte < 0x7F) return {code};
  return "\\x" + CompactHex(std::string_view(&code, 1));
}

// Adds one field for an unknown code and two for a known one. The text line carries code and name
// together, so the separate name field has an empty label, which keeps it out of the text and
// leaves it to JSON.
void AddCardType(char code, std::vector<DecodedField>& fields) {
  const std::optional<std::string_view> name = cards::CardTypeName(code);
  const std::string code_text = CodeText(code);
  fields.push_back({"cardType", "card type", code_text,
                    name ? code_text + " " + std::string(*name)
                         : code_text + " (not in the card-type table)"});
  if (name) fields.push_back({"cardTypeName", "", std::string(*name), ""});
}

// Works on the decoded card data string and adds fields from the general to the particular.
// Whether a card is in the field comes first, since the others mean something only if one is.
void AddCardFields(std::string_view card_data,
                   std::vector<DecodedField>& fields) {
  const bool in_field = cards::CardInField(card_data);
  fields.push_back(
      {"cardInField", "card in the field", in_field, in_field ? "yes" : "no"});
  // With no card in the field the "no" just added is the whole answer; the cuts below would
  // otherwise be read from a string that holds no card.
  if (!in_field) return;
  const std::string_view type = cards::CardTypeField(card_data);
  // The type field can be empty, and front() on an empty view is undefined.
  if (!type.empty()) AddCardType(type.front(), fields);
  // The try covers the hotel alone, so a card whose hotel cannot be converted still gets its
  // serial and M1 ID below.
  try {
    const std::int32_t co_id = cards::HotelIdFromCard(card_data);
    fields.push_back(
        {"coID", "hotel (coID)", std::int64_t{co_id}, std::to_string(co_id)});
  } catch (const platform::ConversionError&) {
    // A card whose hotel fields are not hexadecimal has no hotel to show.
  }
  const std::string serial(cards::IssueSerialField(card_data));
  fields.push_back({"serial", "issue serial", serial, serial});
  if (cards::IsM1Card(card_data)) {
    const std::string m1_id(cards::M1IdField(card_data));
    fields.push_back({"m1Id", "M1 ID", m1_id, m1_id});
  }
}

// "2612271200" as 2026-12-27 12:00; no value unless it starts with ten
// digits.
std::optional<std::string> CheckoutMoment(std::string_view text) {
  // The size test has to come first: it keeps begin() + 10 inside the text. Characters after the
  // tenth are neither checked nor used.
  if (text.size() < 10 ||
      !std::all_of(text.begin(), text.begin() + 10,
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // The text has a two-digit year, so the century is fixed here; the pairs at 0, 2, 4, 6 and 8 are
  // then year, month, day, hour and minute.
  std::string moment = "20";
  moment.append(text.substr(0, 2)).append("-").append(text.substr(2, 2));
  moment.append("-").append(text.substr(4, 2)).append(" ");
  moment.append(text.substr(6, 2)).append(":").append(text.substr(8, 2));
  return moment;
}

// Three decimals, so 1.5 becomes "1.500". snprintf cuts the text to the buffer rather than write
// past it.
std::string Milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

}  // namespace

// Writes into an object the caller opened and will close, so members of the caller's own can stand
// before and after these. Members that have no value are written as null instead of being left
// out, which gives a reader the same keys for every call.
void AddCallMembers(JsonObject& call, const CallReport& report) {
  const cardlib::CallRecord& record = report.record;
  call.String("function", record.function);
  {
    // The braces around this object end it before "called" is added to the outer one; without them
    // both would be writing to the same string at once.
    JsonObject args(call.Key("args"));
    for (const cardlib::TracedValue& argument : record.arguments) {
      if (argument.number) {
        args.Number(argument.name, *argument.number);
      } else {
        TextMember(args, argument);
      }
    }
  }
  call.Bool("called", record.called);
  // A call that was not made has no status of its own, and null keeps the record's number from
  // being read as one the library returned.
  if (record.called) {
    call.Number("status", record.status);
  } else {
    call.Null("status");
  }
  if (report.meaning) {
    call.String("meaning", *report.meaning);
  } else {
    call.Null("meaning");
  }
  {
    // Outputs are written whatever the status was, while the decoded fields further down are there
    // for successful calls only. A failed call thus still shows which bytes it left.
    JsonObject outputs(call.Key("outputs"));
    for (const cardlib::TracedValue& output : record.outputs) {
      JsonObject value(outputs.Key(output.name));
      value.String("text", platform::DecodeGb2312(output.bytes));
      value.String("hex", CompactHex(output.bytes));
      value.Bool("terminated", output.terminated);
      value.Bool("overran", output.overran);
    }
  }
  {
    JsonObject decoded(call.Key("decoded"));
    for (const DecodedField& field : DecodeOutputs(record)) {
      // The type held in the variant decides the JSON type: string, then bool, and what remains is
      // the 64-bit integer. A type added to DecodedField::value would fall into the last branch
      // and must suit Number.
      std::visit(
          [&](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::string>) {
              decoded.String(field.key, value);
            } else if constexpr (std::is_same_v<Value, bool>) {
              decoded.Bool(field.key, value);
            } else {
              decoded.Number(field.key, value);
            }
          },
          field.value);
    }
  }
  // Key hands back the string being built, so the formatted number is appended as it is, without
  // quotes.
  call.Key("ms") += Milliseconds(report.ms);
  call.Bool("automatic", report.automatic);
  call.Line(report.line);
}

namespace {

// The inner block finishes the object before `out` is read; the line end is added after it, giving
// one object per line.
std::string CallAsJson(const CallReport& report) {
  std::string out;
  {
    JsonObject call(out);
    AddCallMembers(call, report);
  }
  return out + "\n";
}

std::string CallAsText(const CallReport& report) {
  // The caller has already looked the meaning up, so this source ignores the function and status
  // it is asked about and returns the report's. It captures `report` by reference and is used only
  // within this call.
  const cardlib::MeaningSource meaning =
      [&](std::string_view, std::int32_t) -> std::optional<std::string> {
    return report.meaning;
  };
  std::string out = panel::FormatCallRecord(report.record, report.at,
                                            report.meaning ? meaning : nullptr);
  out += '\n';
  for (const DecodedField& field : DecodeOutputs(report.record)) {
    // An empty label marks a field for JSON alone, such as the card type's name, which the text of
    // the field before it already contains.
    if (field.label.empty()) continue;
    out.append("    ").append(field.label).append(": ").append(field.text);
    out += '\n';
  }
  return out;
}

}  // namespace

std::vector<DecodedField> DecodeOutputs(const cardlib::CallRecord& record) {
  std::vector<DecodedField> fields;
  // Outputs are decoded only after a call that was made and succeeded; for the rest the list is
  // empty and both formats show no decoded fields.
  if (!record.called || record.status != QUABEL_OK) return fields;
  const std::optional<quabel::FunctionId> function =
      quabel::FindFunction(record.function);
  for (const cardlib::TracedValue& output : record.outputs) {
    const std::string text = platform::DecodeGb2312(output.bytes);
    // A name that is not found is replaced by initializeUSB, which has no case here and so reaches
    // the default: nothing is decoded. Giving initializeUSB a case would also send unknown names
    // there.
    switch (function.value_or(quabel::FunctionId::initializeUSB)) {
      case quabel::FunctionId::ReadCard:
      case quabel::FunctionId::GuestCard:
      case quabel::FunctionId::CardErase:
        AddCardFields(text, fields);
        break;
      case quabel::FunctionId::GetCardTypeByCardDataStr:
        // The code is taken from the raw bytes, not from `text`, so CodeText can show the very
        // byte that came back even if it is not printable.
        if (!output.bytes.empty()) AddCardType(output.bytes.front(), fields);
        break;
      case quabel::FunctionId::GetGuestLockNoByCardDataStr:
        fields.push_back({"lockNo", "lock number", text, text});
        break;
      case quabel::FunctionId::GetGuestETimeByCardDataStr:
        // A text that does not start with ten digits adds no field; the raw output still shows it.
        if (const auto moment = CheckoutMoment(text)) {
          fields.push_back({"checkout", "check-out", *moment, *moment});
        }
        break;
      default:
        break;
    }
  }
  return fields;
}

std::string FormatCall(const CallReport& report, Format format) {
  return format == Format::kJson ? CallAsJson(report) : CallAsText(report);
}

std::string FormatDeck(const DeckReport& deck, Format format,
                       std::optional<std::size_t> line) {
  std::string out;
  if (format == Format::kJson) {
    {
      JsonObject object(out);
      object.String("sim", "cards");
      std::string& cards = object.Key("cards");
      cards += '[';
      for (const DeckCard& card : deck.cards) {
        // The comma depends on the index, not on the position: cards must be numbered from 0 in
        // order. Indexes 0, 1, 2 put commas before the second and third entries.
        if (card.index > 0) cards += ',';
        JsonObject entry(cards);
        entry.Number("index", card.index);
        entry.String("name", card.name);
        entry.String("cardHexStr", card.card_data);
        // `in_field` is -1 when no card is there, which equals no index, so each entry then says
        // false.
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
  // Joins the faults with ", " and puts nothing before the first: read failures with a delay of
  // 200 give "read-fails on, slow 200". If `faults` stays empty, "none" is shown in its place.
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
      // `step.function` is dereferenced without a test, here and in the text branch below, so a
      // fail-next step must carry a function.
      switch (step.action) {
        case SimStep::Action::kFailNext:
          object.String("sim", "fail-next");
          object.String("function", quabel::Describe(*step.function).name);
          object.Number("status", step.status);
          break;
        case SimStep::Action::kPut:
        case SimStep::Action::kPutData:
          object.String(
              "sim", step.action == SimStep::Action::kPut ? "put" : "put-data");
          // A negative card number means the field was emptied: "card" is null and no name is
          // written.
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
  // Each case returns its own sentence, except reset, which leaves the switch for the one at the
  // end.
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
      if (step.ms == 0) return "sim: calls answer at once again\n";
      return "sim: every call takes " + std::to_string(step.ms) + " ms\n";
    case SimStep::Action::kHang:
      return step.on ? "sim: calls wait without an answer until hang off\n"
                     : "sim: calls answer again\n";
    case SimStep::Action::kReset:
    case SimStep::Action::kCards:
      break;
  }
  return "sim: back to the start: port closed, the start card in the field, "
         "reads work, calls answer at once\n";
}

}  // namespace cli
