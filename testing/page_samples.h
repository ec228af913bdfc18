// Short values of applications stored in the code pages that the guess
// tells apart, for the tests of -e auto: the export's and the import's.
#ifndef KALVO_TESTING_PAGE_SAMPLES_H_
#define KALVO_TESTING_PAGE_SAMPLES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "memfile_builder.h"

namespace kalvo {
namespace testing {

// Pairs readable texts with the same texts as bytes of a DOS or Windows code page, grouped by page
// and language. The table is built once and shared read-only, and a case taken from it can be
// turned into a memory file of character variables. Only the stored bytes go into that file; the
// UTF-8 form stays beside them as the readable counterpart.
struct Text {
  const char* utf8;
  const char* stored;  // in the case's page
};

struct PageCase {
  const char* page;
  const char* language;
  std::vector<Text> texts;
};

// Six short values of an application in each page.
inline const std::vector<PageCase>& page_cases() {
  // Built on the first call and kept until the program ends, so references to its cases stay
  // valid. The two Russian cases hold the same six texts and differ only in their bytes. One byte
  // can mean different letters: \xe9 is Ú in CP850 and CP852 but щ in CP866. Plain letters are
  // escaped too, because a c written right after \xa2 would be read as part of that escape.
  static const std::vector<PageCase> cases = {
      {"CP850",
       "es",
       {
           {"Año contable", "\x41\xa4\x6f\x20\x63\x6f\x6e\x74\x61\x62\x6c\x65"},
           {"Dirección", "\x44\x69\x72\x65\x63\x63\x69\xa2\x6e"},
           {"CÓDIGO POSTAL", "\x43\xe0\x44\x49\x47\x4f\x20\x50\x4f\x53\x54\x41\x4c"},
           {"ÚLTIMA FACTURA", "\xe9\x4c\x54\x49\x4d\x41\x20\x46\x41\x43\x54\x55\x52\x41"},
           {"Número de factura",
            "\x4e\xa3\x6d\x65\x72\x6f\x20\x64\x65\x20\x66\x61\x63\x74\x75\x72\x61"},
           {"Ubicación del almacén",
            "\x55\x62\x69\x63\x61\x63\x69\xa2\x6e\x20\x64\x65\x6c\x20\x61\x6c\x6d\x61\x63\x82\x6e"},
       }},
      {"CP866",
       "ru",
       {
           {"Бухгалтерия", "\x81\xe3\xe5\xa3\xa0\xab\xe2\xa5\xe0\xa8\xef"},
           {"Сумма оплаты", "\x91\xe3\xac\xac\xa0\x20\xae\xaf\xab\xa0\xe2\xeb"},
           {"Поставщик", "\x8f\xae\xe1\xe2\xa0\xa2\xe9\xa8\xaa"},
           {"Наименование товара",
            "\x8d\xa0\xa8\xac\xa5\xad\xae\xa2\xa0\xad\xa8\xa5\x20\xe2\xae\xa2\xa0\xe0\xa0"},
           {"Город Москва", "\x83\xae\xe0\xae\xa4\x20\x8c\xae\xe1\xaa\xa2\xa0"},
           {"Дата платежа", "\x84\xa0\xe2\xa0\x20\xaf\xab\xa0\xe2\xa5\xa6\xa0"},
       }},
      {"CP1251",
       "ru",
       {
           {"Бухгалтерия", "\xc1\xf3\xf5\xe3\xe0\xeb\xf2\xe5\xf0\xe8\xff"},
           {"Сумма оплаты", "\xd1\xf3\xec\xec\xe0\x20\xee\xef\xeb\xe0\xf2\xfb"},
           {"Поставщик", "\xcf\xee\xf1\xf2\xe0\xe2\xf9\xe8\xea"},
           {"Наименование товара",
            "\xcd\xe0\xe8\xec\xe5\xed\xee\xe2\xe0\xed\xe8\xe5\x20\xf2\xee\xe2\xe0\xf0\xe0"},
           {"Город Москва", "\xc3\xee\xf0\xee\xe4\x20\xcc\xee\xf1\xea\xe2\xe0"},
           {"Дата платежа", "\xc4\xe0\xf2\xe0\x20\xef\xeb\xe0\xf2\xe5\xe6\xe0"},
       }},
      {"CP852",
       "cs",
       {
           {"Účetní období", "\xe9\x9f\x65\x74\x6e\xa1\x20\x6f\x62\x64\x6f\x62\xa1"},
           {"Příjmení", "\x50\xfd\xa1\x6a\x6d\x65\x6e\xa1"},
           {"Město", "\x4d\xd8\x73\x74\x6f"},
           {"Čtvrtletní přehled",
            "\xac\x74\x76\x72\x74\x6c\x65\x74\x6e\xa1\x20\x70\xfd\x65\x68\x6c\x65\x64"},
           {"Dodavatel zboží", "\x44\x6f\x64\x61\x76\x61\x74\x65\x6c\x20\x7a\x62\x6f\xa7\xa1"},
           {"Číslo faktury", "\xac\xa1\x73\x6c\x6f\x20\x66\x61\x6b\x74\x75\x72\x79"},
       }},
  };
  return cases;
}

// A file of the case's texts, V0 onwards.
inline std::string file_of(const PageCase& c) {
  std::string file;
  for (std::size_t i = 0; i < c.texts.size(); ++i) {
    // The length is found by the terminating NUL, so a stored text cannot contain a zero byte.
    std::string stored = c.texts[i].stored;
    // The stored length counts the NUL: the 9 bytes of "Dirección" in CP850 give 10. It must fit
    // 16 bits, so a text may have at most 65534 bytes.
    add_character(file, numbered("V", i), stored, static_cast<std::uint16_t>(stored.size() + 1));
  }
  return file;
}

}  // namespace testing
}  // namespace kalvo

#endif  // KALVO_TESTING_PAGE_SAMPLES_H_
