/*
 * Builds a card file in one pass, in record order: the header as record 0, the cards as records 1
 * to `cards`, then the end marker. Random words in Shift-JIS fill each card, and encoded records
 * collect in a buffer that goes out in blocks. One seeded generator feeds every random choice, so
 * adding or moving a draw changes all the cards after it.
 */
#include "make_cards.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "store/quiz_record.h"
#include "text/cp932.h"

namespace bench {
namespace {

std::vector<std::string> vocabulary() {
  const char* words[] = {
      "東京",         "大阪",         "問題",     "答え",     "歴史",   "地理",
      "科学",         "数学",         "日本",     "世界",     "の",     "は",
      "を",           "に",           "が",       "です",     "ます",   "した",
      "という",       "について",     "、",       "。",       "　",     " ",
      "コンピュータ", "ネットワーク", "データ",   "ファイル", "テスト", "プログラム",
      "ソフトウェア", "ＡＢＣ",       "ＸＹ",     "１２３",   "ﾃﾞｰﾀ",   "ﾌｧｲﾙ",
      "ﾒﾓ",           "memo",         "note",     "question", "answer", "Tokyo",
      "Osaka",        "1999",         "(",        ")",        "Q",      "A",
      "ｱｲｳ",          "ｎｏｔｅ",     "ｍｅｍｏ", "サーバ",   "メール",
  };
  std::vector<std::string> v;
  for (const char* w : words) v.push_back(text::sj(w));
  return v;
}

// Words until the text reaches about `target` bytes, never splitting a character.
std::string sentence(std::mt19937& rng, const std::vector<std::string>& words, std::size_t target) {
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::string s;
  for (;;) {
    const std::string& w = words[pick(rng)];
    // The first word that does not fit ends the text, even if a shorter one would, so the result
    // may fall short of `target` but never passes it.
    if (s.size() + w.size() > target) break;
    s += w;
  }
  return s;
}

}  // namespace

void make_card_file(const std::string& path, const CardFileShape& shape) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path);
  const std::vector<std::string> words = vocabulary();
  std::mt19937 rng(shape.seed);
  std::uniform_int_distribution<std::size_t> subject_len(20, 128);
  std::uniform_int_distribution<std::size_t> body_len(60, 175);
  const std::string rare_subject = text::sj("ＺＥＢＲＡ");
  const std::string rare_body = text::sj("Zebra") + text::sj(kRareKana);

  std::vector<std::uint8_t> chunk;
  const auto put = [&](const store::QuizRecord& r) {
    const std::size_t at = chunk.size();
    chunk.resize(at + store::kRecordSize);
    r.encode(chunk.data() + at);
    // At 4 MiB the buffer is written and emptied, which keeps memory flat however many cards are
    // asked for.
    if (chunk.size() >= (1u << 22)) {
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  };

  store::QuizRecord r;
  r.blank_texts();
  r.kind = store::kHeader;
  r.next = r.spare_link = 1;
  put(r);
  // Rounded up, so no class number passes `classes`: 25 cards in 10 classes give 3 per class, card
  // 25 lands in class 9 and class 10 stays empty.
  const std::int32_t per_class = (shape.cards + shape.classes - 1) / shape.classes;
  for (std::int32_t n = 1; n <= shape.cards; ++n) {
    r = store::QuizRecord{};
    r.blank_texts();
    r.kind = store::kCard;
    r.next = r.spare_link = n + 1;
    const int cls = 1 + (n - 1) / per_class;
    r.set_code(store::CardCode::of(cls, 1 + static_cast<int>(rng() % 3)));
    const bool rare = shape.rare_every > 0 && n % shape.rare_every == 0;
    // Room for the rare word is held back first: it takes 10 bytes and the shortest target is 20,
    // so the unsigned subtraction cannot wrap.
    std::string subject = sentence(rng, words, subject_len(rng) - (rare ? rare_subject.size() : 0));
    std::string body = sentence(rng, words, body_len(rng) - (rare ? rare_body.size() : 0));
    if (rare) {
      subject += rare_subject;
      body += rare_body;
    }
    r.subject.assign(subject);
    r.body.assign(body);
    if (rng() % 4 == 0) r.note.assign(text::sj("ﾒﾓ") + std::to_string(n % 1000));
    r.title_key.assign(std::string(1, static_cast<char>('a' + rng() % 26)) + std::to_string(n % 100));
    put(r);
  }
  r.blank_texts();
  r.kind = store::kEndMarker;
  r.code = 0;
  // The end marker is record cards + 1, so its link points one past the last record.
  r.next = r.spare_link = shape.cards + 2;
  put(r);
  out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
  // A failed write leaves the stream in error, so this one test also catches failures of the
  // earlier blocks.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace bench
