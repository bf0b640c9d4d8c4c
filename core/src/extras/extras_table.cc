// The built-in extras: popular emoji, sticker and GIF keys, kaomoji by
// category and the occasions that typed words are matched to.
#include "core/src/extras/extras_table.h"

namespace kiv::core::extras {

// The array order is the display order on the emoji tab, after the recent picks. Entries already
// shown there are skipped by exact bytes, so an emoji that also belongs to an occasion must be
// spelled alike in both places, variation selector included: "❤️" here without its U+FE0F would be
// listed a second time below the love occasion.
std::span<const std::string_view> popular_emoji() {
  // Static, so the returned span stays valid after the call; a plain local array would leave it
  // dangling.
  static constexpr std::string_view k[] = {
      "😂", "❤️", "😊", "👍", "🙏", "😍", "🥰", "😭", "😅", "🔥", "🎉", "✨", "😢", "😡", "🤔", "👌", "💯",
      "🌸", "☕", "🇧🇩", "😎", "🥺", "👏", "💚", "😁", "😆", "🙂", "😉", "😘", "🤗", "😴", "🤩", "😮", "😬",
      "🙄", "😤", "🥳", "😇", "🤲", "🫶", "💕", "💔", "👋", "🤝", "✌️", "💪", "🙌", "👀", "🌙", "☀️", "🌧️",
      "🌺", "🍛", "🍵", "🎂", "🎁", "📚", "✍️", "🏏", "⚽", "🏠", "📱", "💰", "🕌",
  };
  return k;
}

// An occasion names its sticker by one of these keys. extras_catalogue removes that key from the
// general list by exact comparison, so "tea" typed shows the tea sticker on top and the other 15
// below. A key spelled differently in the occasion would leave all 16 below.
std::span<const std::string_view> sticker_keys() {
  static constexpr std::string_view k[] = {
      "love", "thanks", "birthday", "laugh", "happy", "ok", "hello", "salam", "sad", "angry",
      "sorry", "tea", "congrats", "goodnight", "eid", "bd",
  };
  return k;
}

// Several occasions may share a GIF: "party" serves birthday, happy and congrats. A new key goes
// here as well as in the occasion, or the general list would not offer it.
std::span<const std::string_view> gif_keys() {
  static constexpr std::string_view k[] = {
      "laugh", "hearts", "thanks", "party", "rain", "wave",
  };
  return k;
}

// Category order is section order on the kaomoji tab. Order within a category matters too:
// emoji_for_words takes the first six for a matched occasion, so "Joy" offers six of its ten,
// while "Music" offers all of its four. A kaomoji may stand in two categories, as "m(_ _)m" does
// under Thanks and Sorry, and is then listed in both sections.
const std::vector<KaomojiCategory>& kaomoji_categories() {
  // The names are also lookup keys: an occasion's kaomoji_category has to equal one exactly,
  // capital letter included, or the occasion gets no kaomoji. Shy, Wink, Animals and Emoticons
  // belong to no occasion and are reached only through their own sections.
  static const std::vector<KaomojiCategory> k = {
      {"Joy",
       {
           "(＾▽＾)", "(≧▽≦)", "ヽ(•‿•)ノ", "(✿◠‿◠)", "٩(◕‿◕)۶", "(ﾉ◕ヮ◕)ﾉ*:･ﾟ✧", "\\(^o^)/",
           "(*^‿^*)", "(^_^)", "(￣▽￣)",
       }},
      {"Love",
       {
           "(♥ω♥)", "(´∀｀)♡", "(◍•ᴗ•◍)❤", "(｡♥‿♥｡)", "(≧◡≦)♡", "( ˘ ³˘)♥", "♡(ˆ⌣ˆԅ)",
           "(っ˘з(˘⌣˘ )",
       }},
      {"Thanks",
       {
           "(人´∀｀)", "m(_ _)m", "(◡‿◡✿)", "ヾ(＾∇＾)", "(｡•̀ᴗ-)✧", "(*^ω^)人",
       }},
      {"Okay",
       {
           "(๑•̀ㅂ•́)و✧", "( •̀ ω •́ )✧", "d(^_^)b", "(ง •̀_•́)ง", "( ´ ▽ ` )b", "(•̀ᴗ•́)و",
       }},
      {"Celebrate",
       {
           "ヽ(＾Д＾)ﾉ", "\\(★ω★)/", "(ﾉ´ヮ`)ﾉ*: ･ﾟ", "☆*:.｡.o(≧▽≦)o.｡.:*☆", "٩(ˊᗜˋ*)و", "＼(＾▽＾)／",
       }},
      {"Greeting",
       {
           "(｡･∀･)ﾉﾞ", "ヾ(・ω・)ノ", "(^-^)/", "( ´ ▽ ` )ﾉ", "(*・ω・)ﾉ", "(￣▽￣)ノ",
       }},
      {"Sadness",
       {
           "(╥﹏╥)", "(ಥ﹏ಥ)", "(T_T)", "(｡•́︿•̀｡)", "( ; ω ; )", "(ㄒoㄒ)", "(っ˘̩╭╮˘̩)っ",
       }},
      {"Anger",
       {
           "(╬ Ò﹏Ó)", "ಠ_ಠ", "(｀Д´)", "(╯°□°)╯︵ ┻━┻", "(ノಠ益ಠ)ノ", "┬─┬ノ( º _ ºノ)", "(￣^￣)",
       }},
      {"Sorry",
       {
           "m(_ _)m", "(シ_ _)シ", "(；人；)", "(*_ _)人", "(・人・)", "(´._.`)",
       }},
      {"Surprise",
       {
           "(⊙_⊙)", "Σ(°ロ°)", "(ﾟoﾟ;)", "w(°ｏ°)w", "(O_O)", "(°ο°)",
       }},
      {"Confused",
       {
           "(・_・ヾ", "┐('～`;)┌", "(￣ヘ￣)", "¯\\_(ツ)_/¯", "(・・？)", "(⊙_☉)",
       }},
      {"Shy",
       {
           "(⁄ ⁄•⁄ω⁄•⁄ ⁄)", "(*/ω＼)", "(〃▽〃)", "(/▿＼ )", "(*ﾉωﾉ)", "(⁄ ⁄>⁄ ▽ ⁄<⁄ ⁄)",
       }},
      {"Wink",
       {
           "(^_-)", "(^_~)", "☆⌒(ゝ。∂)", "(｡•̀ᴗ-)✧", "(゜ε^*)",
       }},
      {"Sleep",
       {
           "(－_－) zzZ", "(￣o￣) zzZZ", "(∪｡∪)｡｡｡zzZ", "(-_-) zzz", "(ᴗ˳ᴗ)",
       }},
      {"Food",
       {
           "(っ˘ڡ˘ς)", "( ˘▽˘)っ♨", "(*´ڡ`●)", "(っ'ヮ'c)", "(〃￣ω￣〃ゞ",
       }},
      {"Music",
       {
           "♪～(￣ε￣)", "ヾ(´〇`)ﾉ♪♪♪", "♬♫♪◖(● o ●)◗♪♫♬", "(￣▽￣)/♫•*¨*•.¸¸♪",
       }},
      {"Animals",
       {
           "(=^･ω･^=)", "ʕ•ᴥ•ʔ", "U・ᴥ・U", "／(=∵=)＼", "(・Θ・)", "<・)))><<", "ʕっ•ᴥ•ʔっ",
       }},
      {"Emoticons",
       {
           ":-)", ":)", ":D", ";-)", ":P", ":(", ":'(", "XD", ":O", "B-)", "<3", "^_^", "-_-",
           "o_O", ">_<", ":3",
       }},
  };
  // The reference stays good for the life of the program, and the string views inside it point to
  // literals.
  return k;
}

// Trigger words, emoji, sticker, GIF and kaomoji category ("" for none).
const std::vector<Occasion>& occasions() {
  // Each entry is filled by position: triggers, emoji, sticker, GIF, category. The last three are
  // all plain strings, so swapping them still compiles; love reads "love" (sticker), "hearts"
  // (GIF), "Love" (category). Roman triggers are in lower case because the typed text is
  // lower-cased before the comparison. Matching is by whole string, which is why "haha" and
  // "hahaha" are both listed. No trigger may be empty, since it would match the empty text passed
  // under next-word predictions.
  static const std::vector<Occasion> k = {
      {{
           "ভালোবাসি", "ভালবাসি", "ভালোবাসা", "ভালবাসা", "ভালোবাসো", "প্রেম", "valobashi",
           "bhalobashi", "valobasi", "valobasa", "bhalobasa", "love",
       },
       {"❤️", "😍", "🥰", "💕"},
       "love", "hearts", "Love"},
      {{
           "হাসি", "হাহা", "হাসছি", "মজা", "hasi", "haha", "hahaha", "lol", "moja", "funny",
       },
       {"😂", "🤣", "😄"},
       "laugh", "laugh", "Joy"},
      {{
           "ধন্যবাদ", "শুকরিয়া", "dhonnobad", "dhonyobad", "dhonnobaad", "shukriya", "thanks",
           "thank",
       },
       {"🙏", "😊", "💐"},
       "thanks", "thanks", "Thanks"},
      {{
           "জন্মদিন", "জন্মদিনের", "jonmodin", "jonmodiner", "birthday",
       },
       {"🎂", "🎉", "🎁", "🥳"},
       "birthday", "party", "Celebrate"},
      {{
           "খুশি", "খুশী", "আনন্দ", "khushi", "khusi", "anondo", "happy",
       },
       {"😊", "🥳", "😁"},
       "happy", "party", "Joy"},
      {{
           "কান্না", "কাঁদছি", "কষ্ট", "দুঃখ", "kanna", "kadchi", "kosto", "dukkho", "sad",
       },
       {"😢", "😭", "🥺"},
       "sad", "rain", "Sadness"},
      {{
           "রাগ", "রাগী", "রেগে", "raag", "rag", "rage", "angry",
       },
       {"😠", "😤", "😡"},
       "angry", "", "Anger"},
      {{
           "চা", "cha", "tea",
       },
       {"☕", "🍵"},
       "tea", "", "Food"},
      {{
           "হাই", "হ্যালো", "hi", "hello", "helo",
       },
       {"👋", "😊"},
       "hello", "wave", "Greeting"},
      {{
           "সালাম", "আসসালামু", "salam", "assalamu",
       },
       {"🤲", "🙂"},
       "salam", "wave", "Greeting"},
      {{
           "ওকে", "আচ্ছা", "ঠিক", "ok", "okay", "accha", "achcha", "thik",
       },
       {"👍", "👌"},
       "ok", "", "Okay"},
      {{
           "বাংলাদেশ", "দেশ", "bangladesh", "desh",
       },
       {"🇧🇩", "💚"},
       "bd", "", ""},
      {{
           "অভিনন্দন", "ovinondon", "obhinondon", "congrats", "congratulations",
       },
       {"🎉", "👏", "🏆"},
       "congrats", "party", "Celebrate"},
      {{
           "দুঃখিত", "সরি", "dukkhito", "sorry",
       },
       {"🙏", "😔"},
       "sorry", "", "Sorry"},
      {{
           "ঘুম", "ঘুমাও", "ঘুমাচ্ছি", "শুভরাত্রি", "ghum", "ghumao", "shuvoratri", "sleep",
           "goodnight",
       },
       {"😴", "🌙", "💤"},
       "goodnight", "", "Sleep"},
      {{
           "ঈদ", "eid", "eidmubarak",
       },
       {"🌙", "✨", "🕌"},
       "eid", "", "Celebrate"},
      {{
           "সকাল", "সুপ্রভাত", "shokal", "sokal", "suprovat", "morning",
       },
       {"☀️", "🌅"},
       "", "", ""},
      {{
           "খাবার", "খাওয়া", "ভাত", "khabar", "khaoa", "bhat", "vat", "food",
       },
       {"🍛", "🍲", "🍚"},
       "", "", "Food"},
      {{
           "পড়া", "পড়াশোনা", "পরীক্ষা", "pora", "porashona", "porikkha", "exam", "study",
       },
       {"📚", "✍️", "📝"},
       "", "", ""},
      {{
           "বৃষ্টি", "brishti", "bristi", "rain",
       },
       {"🌧️", "☔"},
       "", "", ""},
      {{
           "বন্ধু", "bondhu", "friend",
       },
       {"🤝", "😊"},
       "", "", ""},
      {{
           "ভালো", "ভাল", "bhalo", "valo", "good",
       },
       {"👍", "😊"},
       "", "", "Okay"},
      {{
           "বাহ", "ওয়াও", "wow", "bah", "baah",
       },
       {"😮", "🤩"},
       "", "", "Surprise"},
      {{
           "চিন্তা", "ভাবছি", "chinta", "vabchi", "bhabchi",
       },
       {"🤔"},
       "", "", "Confused"},
      {{
           "ক্লান্ত", "klanto", "tired",
       },
       {"😩", "😴"},
       "", "", "Sleep"},
      {{
           "গরম", "gorom", "hot",
       },
       {"🥵", "☀️"},
       "", "", ""},
      {{
           "ঠান্ডা", "thanda", "cold",
       },
       {"🥶", "❄️"},
       "", "", ""},
      {{
           "গান", "gan", "song", "music",
       },
       {"🎵", "🎶"},
       "", "", "Music"},
      {{
           "ফুল", "phul", "ful", "flower",
       },
       {"🌸", "🌺"},
       "", "", ""},
      {{
           "ক্রিকেট", "cricket",
       },
       {"🏏"},
       "", "", ""},
      {{
           "টাকা", "taka", "money",
       },
       {"💰", "💵"},
       "", "", ""},
      {{
           "বাড়ি", "বাসা", "bari", "basa", "home",
       },
       {"🏠"},
       "", "", ""},
      {{
           "আগুন", "agun", "fire",
       },
       {"🔥"},
       "", "", ""},
      {{
           "ফোন", "phone",
       },
       {"📱"},
       "", "", ""},
  };
  // match keeps pointers to these elements for the rest of the process, so the vector must stay
  // constant once built.
  return k;
}

}  // namespace kiv::core::extras
