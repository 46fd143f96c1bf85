#include "WordTables.h"

#include <array>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

// Every table lists exactly the clips its grammar type needs. A text is what the language's engine says for that
// clip; the clips are joined by the grammar, so each word is chosen for the neighbours it gets there.

// "En": seven | oh | five, seven | fifteen, seven | twenty | five, seven | o'clock.
// 00m.wav follows a tens clip only (7:20 = twenty + 00m), where English says nothing: a pause.
// flite says most words inside a phrase and they are cut out of it: said alone, a word sounds like the end of a
// sentence, and the hour, which starts every announcement, loses its onset ("twelve" is heard as "well", "two" as
// "you"). In a phrase "eight" and "ten" lose their endings ("a", "and"), so they are said alone. "oh", "two" and
// "twelve" are short or start softly and are said more slowly; the hour "two" a little lower, which keeps it from
// being heard as "to" or "you". (Chosen by bench_voices, with pocketsphinx.)
constexpr const char16_t *Hour = u"the time is %1 o'clock";
constexpr const char16_t *Minute = u"the time is seven %1 now";
// clang-format off
constexpr std::array enWords{
    Word{u"01h.wav", u"one", Hour},      Word{u"02h.wav", u"two", Hour, 1.2, 0.85}, Word{u"03h.wav", u"three", Hour},
    Word{u"04h.wav", u"four", Hour},     Word{u"05h.wav", u"five", Hour},      Word{u"06h.wav", u"six", Hour},
    Word{u"07h.wav", u"seven", Hour},    Word{u"08h.wav", u"eight"},           Word{u"09h.wav", u"nine", Hour},
    Word{u"10h.wav", u"ten"},            Word{u"11h.wav", u"eleven", Hour},    Word{u"12h.wav", u"twelve", Hour, 1.2},
    Word{u"oclock.wav", u"o'clock", Minute},
    Word{u"0.wav", u"oh", u"the time is seven %1 five", 1.5},
    Word{u"00m.wav", u""},
    Word{u"01m.wav", u"one", Minute},    Word{u"02m.wav", u"two", Minute},     Word{u"03m.wav", u"three", Minute},
    Word{u"04m.wav", u"four", Minute},   Word{u"05m.wav", u"five", Minute},    Word{u"06m.wav", u"six", Minute},
    Word{u"07m.wav", u"seven", Minute},  Word{u"08m.wav", u"eight", Minute},   Word{u"09m.wav", u"nine", Minute},
    Word{u"10m.wav", u"ten", Minute},    Word{u"11m.wav", u"eleven", Minute},  Word{u"12m.wav", u"twelve", Minute},
    Word{u"13m.wav", u"thirteen", Minute},  Word{u"14m.wav", u"fourteen", Minute},
    Word{u"15m.wav", u"fifteen", Minute},   Word{u"16m.wav", u"sixteen", Minute},
    Word{u"17m.wav", u"seventeen", Minute}, Word{u"18m.wav", u"eighteen", Minute},
    Word{u"19m.wav", u"nineteen", Minute},  Word{u"20.wav", u"twenty", Minute},
    Word{u"30.wav", u"thirty", Minute},     Word{u"40.wav", u"forty", Minute},
    Word{u"50.wav", u"fifty", Minute},
};

// "Ja": しちじ | にじゅう | ごふん. Kana only: the Debian voice reads no kanji.
// The minute clips carry the sound change of 分 (いっぷん, ろっぷん ...). 00m.wav only follows a tens clip,
// so it is "ぷん": にじゅう + ぷん comes close to にじゅっぷん.
constexpr std::array jaWords{
    Word{u"01h.wav", u"いちじ"},   Word{u"02h.wav", u"にじ"},     Word{u"03h.wav", u"さんじ"},
    Word{u"04h.wav", u"よじ"},     Word{u"05h.wav", u"ごじ"},     Word{u"06h.wav", u"ろくじ"},
    Word{u"07h.wav", u"しちじ"},   Word{u"08h.wav", u"はちじ"},   Word{u"09h.wav", u"くじ"},
    Word{u"10h.wav", u"じゅうじ"}, Word{u"11h.wav", u"じゅういちじ"}, Word{u"12h.wav", u"じゅうにじ"},
    Word{u"10.wav", u"じゅう"},    Word{u"20.wav", u"にじゅう"},  Word{u"30.wav", u"さんじゅう"},
    Word{u"40.wav", u"よんじゅう"}, Word{u"50.wav", u"ごじゅう"},
    Word{u"00m.wav", u"ぷん"},     Word{u"01m.wav", u"いっぷん"}, Word{u"02m.wav", u"にふん"},
    Word{u"03m.wav", u"さんぷん"}, Word{u"04m.wav", u"よんぷん"}, Word{u"05m.wav", u"ごふん"},
    Word{u"06m.wav", u"ろっぷん"}, Word{u"07m.wav", u"ななふん"}, Word{u"08m.wav", u"はっぷん"},
    Word{u"09m.wav", u"きゅうふん"},
};

// Korean with the "Ja" grammar: native numbers for the hour (일곱 시), Sino-Korean for the minute
// (이십 | 오 분). 00m.wav after a tens clip is the bare 분 (삼십 분).
constexpr std::array koWords{
    Word{u"01h.wav", u"한 시"},    Word{u"02h.wav", u"두 시"},    Word{u"03h.wav", u"세 시"},
    Word{u"04h.wav", u"네 시"},    Word{u"05h.wav", u"다섯 시"},  Word{u"06h.wav", u"여섯 시"},
    Word{u"07h.wav", u"일곱 시"},  Word{u"08h.wav", u"여덟 시"},  Word{u"09h.wav", u"아홉 시"},
    Word{u"10h.wav", u"열 시"},    Word{u"11h.wav", u"열한 시"},  Word{u"12h.wav", u"열두 시"},
    Word{u"10.wav", u"십"},        Word{u"20.wav", u"이십"},      Word{u"30.wav", u"삼십"},
    Word{u"40.wav", u"사십"},      Word{u"50.wav", u"오십"},
    Word{u"00m.wav", u"분"},       Word{u"01m.wav", u"일 분"},    Word{u"02m.wav", u"이 분"},
    Word{u"03m.wav", u"삼 분"},    Word{u"04m.wav", u"사 분"},    Word{u"05m.wav", u"오 분"},
    Word{u"06m.wav", u"육 분"},    Word{u"07m.wav", u"칠 분"},    Word{u"08m.wav", u"팔 분"},
    Word{u"09m.wav", u"구 분"},
};

// "Ge": sieben | Uhr | fünfund | zwanzig. 01.wav is both the hour and minute 01; "ein" suits the hour
// (ein Uhr), which is heard five times as often as minute 01 ("sieben Uhr ein" is the price).
constexpr std::array geWords{
    Word{u"01.wav", u"ein"},       Word{u"02.wav", u"zwei"},      Word{u"03.wav", u"drei"},
    Word{u"04.wav", u"vier"},      Word{u"05.wav", u"fünf"},      Word{u"06.wav", u"sechs"},
    Word{u"07.wav", u"sieben"},    Word{u"08.wav", u"acht"},      Word{u"09.wav", u"neun"},
    Word{u"10.wav", u"zehn"},      Word{u"11.wav", u"elf"},       Word{u"12.wav", u"zwölf"},
    Word{u"13.wav", u"dreizehn"},  Word{u"14.wav", u"vierzehn"},  Word{u"15.wav", u"fünfzehn"},
    Word{u"16.wav", u"sechzehn"},  Word{u"17.wav", u"siebzehn"},  Word{u"18.wav", u"achtzehn"},
    Word{u"19.wav", u"neunzehn"},  Word{u"20.wav", u"zwanzig"},   Word{u"30.wav", u"dreißig"},
    Word{u"40.wav", u"vierzig"},   Word{u"50.wav", u"fünfzig"},   Word{u"oclock.wav", u"Uhr"},
    Word{u"01m.wav", u"einund"},   Word{u"02m.wav", u"zweiund"},  Word{u"03m.wav", u"dreiund"},
    Word{u"04m.wav", u"vierund"},  Word{u"05m.wav", u"fünfund"},  Word{u"06m.wav", u"sechsund"},
    Word{u"07m.wav", u"siebenund"}, Word{u"08m.wav", u"achtund"}, Word{u"09m.wav", u"neunund"},
};

// "Da", minute first: fem | over | syv, femog | tyve | over | syv, kvart | over | syv.
// At minute 00 the grammar plays 00.wav and the hour: "klokken syv". 00m.wav comes before a bare tens clip
// (tyve | over | syv) where Danish has no word: a pause. 15.wav is only ever a minute, so it is "kvart".
// The joining ones are written "fem og": spelled as one word, espeak-ng reads some ("treog") with a hard g.
constexpr std::array daWords{
    Word{u"00.wav", u"klokken"},   Word{u"01.wav", u"et"},        Word{u"02.wav", u"to"},
    Word{u"03.wav", u"tre"},       Word{u"04.wav", u"fire"},      Word{u"05.wav", u"fem"},
    Word{u"06.wav", u"seks"},      Word{u"07.wav", u"syv"},       Word{u"08.wav", u"otte"},
    Word{u"09.wav", u"ni"},        Word{u"10.wav", u"ti"},        Word{u"11.wav", u"elleve"},
    Word{u"12.wav", u"tolv"},      Word{u"13.wav", u"tretten"},   Word{u"14.wav", u"fjorten"},
    Word{u"15.wav", u"kvart"},     Word{u"16.wav", u"seksten"},   Word{u"17.wav", u"sytten"},
    Word{u"18.wav", u"atten"},     Word{u"19.wav", u"nitten"},    Word{u"20.wav", u"tyve"},
    Word{u"30.wav", u"tredive"},   Word{u"40.wav", u"fyrre"},     Word{u"50.wav", u"halvtreds"},
    Word{u"oclock.wav", u"over"},  Word{u"00m.wav", u""},         Word{u"01m.wav", u"en og"},
    Word{u"02m.wav", u"to og"},     Word{u"03m.wav", u"tre og"},    Word{u"04m.wav", u"fire og"},
    Word{u"05m.wav", u"fem og"},    Word{u"06m.wav", u"seks og"},   Word{u"07m.wav", u"syv og"},
    Word{u"08m.wav", u"otte og"},   Word{u"09m.wav", u"ni og"},
};

// "Fr": sept | vingt | cinq, sept | vingt et une. The number clips serve as hours and as minutes, also as
// the ones after a tens clip, so they cannot carry "heures": the hour is the bare number. 01 is "une"
// (une heure, une minute), and so are the tens-and-one clips.
constexpr std::array frWords{
    Word{u"01.wav", u"une"},       Word{u"02.wav", u"deux"},      Word{u"03.wav", u"trois"},
    Word{u"04.wav", u"quatre"},    Word{u"05.wav", u"cinq"},      Word{u"06.wav", u"six"},
    Word{u"07.wav", u"sept"},      Word{u"08.wav", u"huit"},      Word{u"09.wav", u"neuf"},
    Word{u"10.wav", u"dix"},       Word{u"11.wav", u"onze"},      Word{u"12.wav", u"douze"},
    Word{u"13.wav", u"treize"},    Word{u"14.wav", u"quatorze"},  Word{u"15.wav", u"quinze"},
    Word{u"16.wav", u"seize"},     Word{u"17.wav", u"dix-sept"},  Word{u"18.wav", u"dix-huit"},
    Word{u"19.wav", u"dix-neuf"},  Word{u"20.wav", u"vingt"},     Word{u"21.wav", u"vingt et une"},
    Word{u"30.wav", u"trente"},    Word{u"31.wav", u"trente et une"}, Word{u"40.wav", u"quarante"},
    Word{u"41.wav", u"quarante et une"}, Word{u"50.wav", u"cinquante"}, Word{u"51.wav", u"cinquante et une"},
};

// "It": sette | e | cinque (00.wav comes only before minutes 01 to 09), sette | venti | cinque.
// 01.wav is "una": l'una for the hour, e una for the minute.
constexpr std::array itWords{
    Word{u"00.wav", u"e"},         Word{u"01.wav", u"una"},       Word{u"02.wav", u"due"},
    Word{u"03.wav", u"tre"},       Word{u"04.wav", u"quattro"},   Word{u"05.wav", u"cinque"},
    Word{u"06.wav", u"sei"},       Word{u"07.wav", u"sette"},     Word{u"08.wav", u"otto"},
    Word{u"09.wav", u"nove"},      Word{u"10.wav", u"dieci"},     Word{u"11.wav", u"undici"},
    Word{u"12.wav", u"dodici"},    Word{u"13.wav", u"tredici"},   Word{u"14.wav", u"quattordici"},
    Word{u"15.wav", u"quindici"},  Word{u"16.wav", u"sedici"},    Word{u"17.wav", u"diciassette"},
    Word{u"18.wav", u"diciotto"},  Word{u"19.wav", u"diciannove"}, Word{u"20.wav", u"venti"},
    Word{u"30.wav", u"trenta"},    Word{u"40.wav", u"quaranta"},  Word{u"50.wav", u"cinquanta"},
};

// "Ru": семь | двадцать | пять, the colloquial way Russians read a clock; bare numbers serve hour and minute.
constexpr std::array ruWords{
    Word{u"01.wav", u"один"},      Word{u"02.wav", u"два"},       Word{u"03.wav", u"три"},
    Word{u"04.wav", u"четыре"},    Word{u"05.wav", u"пять"},      Word{u"06.wav", u"шесть"},
    Word{u"07.wav", u"семь"},      Word{u"08.wav", u"восемь"},    Word{u"09.wav", u"девять"},
    Word{u"10.wav", u"десять"},    Word{u"11.wav", u"одиннадцать"}, Word{u"12.wav", u"двенадцать"},
    Word{u"13.wav", u"тринадцать"}, Word{u"14.wav", u"четырнадцать"}, Word{u"15.wav", u"пятнадцать"},
    Word{u"16.wav", u"шестнадцать"}, Word{u"17.wav", u"семнадцать"}, Word{u"18.wav", u"восемнадцать"},
    Word{u"19.wav", u"девятнадцать"}, Word{u"20.wav", u"двадцать"}, Word{u"30.wav", u"тридцать"},
    Word{u"40.wav", u"сорок"},     Word{u"50.wav", u"пятьдесят"},
};

// "Sp": las siete | y | cinco, las siete | y | treinta y | cinco, las siete | y | veinte | cinco.
// 15.wav and 30.wav are heard only as the whole minute, so they say "cuarto" and "media"
// (las siete y cuarto, y media). 00.wav follows only 20.wav at minute 20: a pause.
constexpr std::array spWords{
    Word{u"01h.wav", u"la una"},   Word{u"02h.wav", u"las dos"},  Word{u"03h.wav", u"las tres"},
    Word{u"04h.wav", u"las cuatro"}, Word{u"05h.wav", u"las cinco"}, Word{u"06h.wav", u"las seis"},
    Word{u"07h.wav", u"las siete"}, Word{u"08h.wav", u"las ocho"}, Word{u"09h.wav", u"las nueve"},
    Word{u"10h.wav", u"las diez"}, Word{u"11h.wav", u"las once"}, Word{u"12h.wav", u"las doce"},
    Word{u"y.wav", u"y"},          Word{u"00.wav", u""},          Word{u"01.wav", u"uno"},
    Word{u"02.wav", u"dos"},       Word{u"03.wav", u"tres"},      Word{u"04.wav", u"cuatro"},
    Word{u"05.wav", u"cinco"},     Word{u"06.wav", u"seis"},      Word{u"07.wav", u"siete"},
    Word{u"08.wav", u"ocho"},      Word{u"09.wav", u"nueve"},     Word{u"10.wav", u"diez"},
    Word{u"11.wav", u"once"},      Word{u"12.wav", u"doce"},      Word{u"13.wav", u"trece"},
    Word{u"14.wav", u"catorce"},   Word{u"15.wav", u"cuarto"},    Word{u"16.wav", u"dieciséis"},
    Word{u"17.wav", u"diecisiete"}, Word{u"18.wav", u"dieciocho"}, Word{u"19.wav", u"diecinueve"},
    Word{u"20.wav", u"veinte"},    Word{u"30.wav", u"media"},     Word{u"40.wav", u"cuarenta"},
    Word{u"50.wav", u"cincuenta"}, Word{u"30y.wav", u"treinta y"}, Word{u"40y.wav", u"cuarenta y"},
    Word{u"50y.wav", u"cincuenta y"},
};

// "Ch": 七点 | 二十 | 五分. The ones clips stand alone (7:05) and after a tens clip (7:25), so they have
// no 零: 七点五分 is the spoken form. 02m.wav alone is 两分 (七点两分); after a tens clip the grammar
// plays 2m.wav, 二分 (十二分). 00m.wav only follows a tens clip: 分 (二十分).
constexpr std::array chWords{
    Word{u"01h.wav", u"一点"},     Word{u"02h.wav", u"两点"},     Word{u"03h.wav", u"三点"},
    Word{u"04h.wav", u"四点"},     Word{u"05h.wav", u"五点"},     Word{u"06h.wav", u"六点"},
    Word{u"07h.wav", u"七点"},     Word{u"08h.wav", u"八点"},     Word{u"09h.wav", u"九点"},
    Word{u"10h.wav", u"十点"},     Word{u"11h.wav", u"十一点"},   Word{u"12h.wav", u"十二点"},
    Word{u"00m.wav", u"分"},       Word{u"01m.wav", u"一分"},     Word{u"02m.wav", u"两分"},
    Word{u"03m.wav", u"三分"},     Word{u"04m.wav", u"四分"},     Word{u"05m.wav", u"五分"},
    Word{u"06m.wav", u"六分"},     Word{u"07m.wav", u"七分"},     Word{u"08m.wav", u"八分"},
    Word{u"09m.wav", u"九分"},     Word{u"2m.wav", u"二分"},      Word{u"10.wav", u"十"},
    Word{u"20.wav", u"二十"},      Word{u"30.wav", u"三十"},      Word{u"40.wav", u"四十"},
    Word{u"50.wav", u"五十"},
};

// Mandarin with the "Ta" grammar: as "Ch", but 02m.wav also follows tens clips (十二分), so it is 二分,
// and the half hour is the one word 半 (七点半).
constexpr std::array taWords{
    Word{u"01h.wav", u"一点"},     Word{u"02h.wav", u"两点"},     Word{u"03h.wav", u"三点"},
    Word{u"04h.wav", u"四点"},     Word{u"05h.wav", u"五点"},     Word{u"06h.wav", u"六点"},
    Word{u"07h.wav", u"七点"},     Word{u"08h.wav", u"八点"},     Word{u"09h.wav", u"九点"},
    Word{u"10h.wav", u"十点"},     Word{u"11h.wav", u"十一点"},   Word{u"12h.wav", u"十二点"},
    Word{u"00m.wav", u"分"},       Word{u"01m.wav", u"一分"},     Word{u"02m.wav", u"二分"},
    Word{u"03m.wav", u"三分"},     Word{u"04m.wav", u"四分"},     Word{u"05m.wav", u"五分"},
    Word{u"06m.wav", u"六分"},     Word{u"07m.wav", u"七分"},     Word{u"08m.wav", u"八分"},
    Word{u"09m.wav", u"九分"},     Word{u"30m.wav", u"半"},       Word{u"10.wav", u"十"},
    Word{u"20.wav", u"二十"},      Word{u"30.wav", u"三十"},      Word{u"40.wav", u"四十"},
    Word{u"50.wav", u"五十"},
};

// "Th", in espeak-ng phoneme codes: the Debian Thai voice misreads Thai script (leading vowels, า), but
// speaks its phonemes well. Tone digits of that phoneme table: 3 mid, 2 low, 5 falling, 4 high, 1 rising.
// The hours follow the Thai six-hour clock: ตีหนึ่ง..ตีห้า (1-5 am), หกโมงเช้า..สิบเอ็ดโมงเช้า (6-11 am),
// เที่ยงคืน (midnight), เที่ยง (noon), บ่ายโมง..บ่ายสามโมง (1-3 pm), สี่โมงเย็น..หกโมงเย็น (4-6 pm),
// หนึ่งทุ่ม..ห้าทุ่ม (7-11 pm). Minutes: ยี่สิบ | ห้านาที; after a tens clip a one is เอ็ด (ยี่สิบ | เอ็ดนาที);
// 00m.wav, only after a tens clip, is นาที.
constexpr std::array thWords{
    Word{u"01hAM.wav", u"[[ti:3 nW2N]]"},           Word{u"02hAM.wav", u"[[ti:3 sO:1N]]"},
    Word{u"03hAM.wav", u"[[ti:3 sa:1m]]"},          Word{u"04hAM.wav", u"[[ti:3 si:2]]"},
    Word{u"05hAM.wav", u"[[ti:3 ha:5]]"},           Word{u"06hAM.wav", u"[[ho2k mo:3N cha:u4]]"},
    Word{u"07hAM.wav", u"[[ce2t mo:3N cha:u4]]"},   Word{u"08hAM.wav", u"[[pE:2t mo:3N cha:u4]]"},
    Word{u"09hAM.wav", u"[[ka:u5 mo:3N cha:u4]]"},  Word{u"10hAM.wav", u"[[si2p mo:3N cha:u4]]"},
    Word{u"11hAM.wav", u"[[si2p ?e2t mo:3N cha:u4]]"}, Word{u"12hAM.wav", u"[[thi5@N khW:3n]]"},
    Word{u"01hPM.wav", u"[[ba:i2 mo:3N]]"},         Word{u"02hPM.wav", u"[[ba:i2 sO:1N mo:3N]]"},
    Word{u"03hPM.wav", u"[[ba:i2 sa:1m mo:3N]]"},   Word{u"04hPM.wav", u"[[si:2 mo:3N je3n]]"},
    Word{u"05hPM.wav", u"[[ha:5 mo:3N je3n]]"},     Word{u"06hPM.wav", u"[[ho2k mo:3N je3n]]"},
    Word{u"07hPM.wav", u"[[nW2N thu5m]]"},          Word{u"08hPM.wav", u"[[sO:1N thu5m]]"},
    Word{u"09hPM.wav", u"[[sa:1m thu5m]]"},         Word{u"10hPM.wav", u"[[si:2 thu5m]]"},
    Word{u"11hPM.wav", u"[[ha:5 thu5m]]"},          Word{u"12hPM.wav", u"[[thi5@N]]"},
    Word{u"00m.wav", u"[[na:3thi:3]]"},             Word{u"01m.wav", u"[[nW2N na:3thi:3]]"},
    Word{u"02m.wav", u"[[sO:1N na:3thi:3]]"},       Word{u"03m.wav", u"[[sa:1m na:3thi:3]]"},
    Word{u"04m.wav", u"[[si:2 na:3thi:3]]"},        Word{u"05m.wav", u"[[ha:5 na:3thi:3]]"},
    Word{u"06m.wav", u"[[ho2k na:3thi:3]]"},        Word{u"07m.wav", u"[[ce2t na:3thi:3]]"},
    Word{u"08m.wav", u"[[pE:2t na:3thi:3]]"},       Word{u"09m.wav", u"[[ka:u5 na:3thi:3]]"},
    Word{u"1m.wav", u"[[?e2t na:3thi:3]]"},         Word{u"10.wav", u"[[si2p]]"},
    Word{u"20.wav", u"[[ji:5 si2p]]"},              Word{u"30.wav", u"[[sa:1m si2p]]"},
    Word{u"40.wav", u"[[si:2 si2p]]"},              Word{u"50.wav", u"[[ha:5 si2p]]"},
};

// The order of `list`; slots are those of a starter settings file.
constexpr std::array<Language, 12> table{{
    // flite's slt is far easier to understand than espeak-ng's English (see the intelligibility benchmark).
    {u"en", u"En", u"English", 2, Engine::Flite, "cmu_us_slt", enWords},
    {u"ja", u"Ja", u"Japanese", 1, Engine::EspeakNg, "ja", jaWords},
    {u"de", u"Ge", u"German", 3, Engine::EspeakNg, "de", geWords},
    {u"ko", u"Ja", u"Korean", 4, Engine::EspeakNg, "ko", koWords},
    // The pinyin voice reads hanzi through the same dictionary; the plain "cmn" voice reads the pinyin it
    // looks up as English letters.
    {u"zh", u"Ch", u"Chinese", 5, Engine::EspeakNg, "cmn-latn-pinyin", chWords},
    {u"fr", u"Fr", u"French", 6, Engine::EspeakNg, "fr", frWords},
    {u"es", u"Sp", u"Spanish", 7, Engine::EspeakNg, "es", spWords},
    {u"it", u"It", u"Italian", 8, Engine::EspeakNg, "it", itWords},
    {u"da", u"Da", u"Danish", 9, Engine::EspeakNg, "da", daWords},
    {u"ru", u"Ru", u"Russian", 10, Engine::EspeakNg, "ru", ruWords},
    {u"th", u"Th", u"Thai", 11, Engine::EspeakNg, "th", thWords},
    {u"zh-ta", u"Ta", u"ChineseTa", 12, Engine::EspeakNg, "cmn-latn-pinyin", taWords},
}};
// clang-format on

} // namespace

std::span<const Language> languages()
{
    return table;
}

const Language *findLanguage(const QString &idOrName)
{
    for (const Language &l : table) {
        if (idOrName.compare(QStringView(l.id), Qt::CaseInsensitive) == 0 ||
            idOrName.compare(QStringView(l.folder), Qt::CaseInsensitive) == 0)
            return &l;
    }
    return nullptr;
}

QString engineName(const Language &lang)
{
    const QString voice = QString::fromLatin1(lang.voice);
    switch (lang.engine) {
    case Engine::Flite:
        return u"flite "_s + voice;
    case Engine::EspeakNg:
        break;
    }
    return u"espeak-ng "_s + voice;
}

} // namespace voices
