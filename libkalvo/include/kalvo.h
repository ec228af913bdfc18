/* kalvo.h: reading and writing memory files (.mem), the files in which
 * MS-DOS applications saved their variables.
 *
 * A file is a run of variables, each a 32-byte header and its value. A
 * reader hands them out one at a time, strictly forward, in constant memory;
 * a writer takes them back, as typed values (kalvo_put_text and the like) or
 * as raw bytes (kalvo_put_raw), so that reading a file and putting every
 * variable back raw, then its tail, gives the same bytes.
 *
 * Every function that can fail returns a status: KALVO_OK (0) or one of the
 * negative KALVO_ERR_* values. No function prints, exits or aborts.
 * Threads: handles are independent. Two threads may use two handles at
 * once, never one handle at once. The functions without a handle may be
 * called from any thread. Texts and names are the stored bytes, in whatever
 * DOS code page the application used; nothing is decoded. */
#ifndef KALVO_H_
#define KALVO_H_

#include <stddef.h>

#if defined(_WIN32) && !defined(KALVO_STATIC)
#if defined(KALVO_BUILDING)
#define KALVO_API __declspec(dllexport)
#else
#define KALVO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KALVO_API __attribute__((visibility("default")))
#else
#define KALVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header. KALVO_VERSION_NUMBER is
 * MAJOR * 10000 + MINOR * 100 + PATCH. */
#define KALVO_VERSION_MAJOR 1
#define KALVO_VERSION_MINOR 1
#define KALVO_VERSION_PATCH 0
#define KALVO_VERSION_STRING "1.1.0"
#define KALVO_VERSION_NUMBER \
  (KALVO_VERSION_MAJOR * 10000 + KALVO_VERSION_MINOR * 100 + KALVO_VERSION_PATCH)

/* The library actually loaded (maybe newer than the header): "1.1.0", 10100. */
KALVO_API const char *kalvo_version(void);
KALVO_API unsigned kalvo_version_number(void);

/* Statuses. KALVO_END comes only from kalvo_next. */
enum {
  KALVO_OK = 0,
  KALVO_END = 1,
  KALVO_ERR_OPEN = -1,    /* the file could not be opened (kalvo_os_error says why) */
  KALVO_ERR_READ = -2,    /* reading failed after the open */
  KALVO_ERR_WRITE = -3,   /* writing, flushing or replacing the output failed */
  KALVO_ERR_NOMEM = -4,   /* memory could not be allocated */
  KALVO_ERR_ARGUMENT = -5 /* a NULL handle or pointer, or a value out of range */
};

/* A short English text for a status ("read failed"): static, never NULL. */
KALVO_API const char *kalvo_strerror(int status);

/* ---- Reading ---------------------------------------------------------- */

typedef struct kalvo_reader kalvo_reader;
typedef struct kalvo_var kalvo_var;

/* Opens the file at path (UTF-8 on Windows) exactly as given: no default
 * extension, no case folding; a FIFO or device is read as it comes. On
 * success *out is a new reader, to be freed with kalvo_close. On failure
 * *out is NULL and the status is KALVO_ERR_OPEN (a missing file, no
 * permission, a directory), KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a
 * NULL path or out; errno (GetLastError on Windows) then says why. */
KALVO_API int kalvo_open(const char *path, kalvo_reader **out);

/* A reader of size bytes at data, which are not copied: they must stay
 * unchanged until kalvo_close. data may be NULL when size is 0. */
KALVO_API int kalvo_open_memory(const void *data, size_t size, kalvo_reader **out);

/* A source of bytes for kalvo_open_callback: fills buf with up to size
 * bytes and returns how many it gave; 0 at the end of the source, a negative
 * value on a failure. A short count is not the end. */
typedef long (*kalvo_read_fn)(void *ctx, void *buf, size_t size);

/* A reader of the bytes that read gives, called with ctx, which the caller
 * owns (kalvo_close does not touch it). read is called with blocks of
 * 64 KiB, strictly forward, never again after it returned 0 or failed. */
KALVO_API int kalvo_open_callback(kalvo_read_fn read, void *ctx, kalvo_reader **out);

/* The next variable. Returns KALVO_OK with *out set; KALVO_END when no
 * whole header is left (then, and on every later call, *out is NULL and
 * kalvo_tail gives the bytes left over); KALVO_ERR_READ when the source
 * failed (again on every later call); KALVO_ERR_ARGUMENT for a NULL r or
 * out. A value that the end of the file cuts short is no error: it is
 * returned with kalvo_var_cut 1, and KALVO_END follows. */
KALVO_API int kalvo_next(kalvo_reader *r, const kalvo_var **out);

/* After KALVO_END: the trailing bytes too short for a header (often one
 * 0x1A, at most 31 bytes, maybe none), owned by the reader. *len receives
 * their count (0 before KALVO_END); len may be NULL. */
KALVO_API const unsigned char *kalvo_tail(const kalvo_reader *r, size_t *len);

/* The errno value (GetLastError on Windows) of the reader's last read
 * failure; 0 when there was none, or for a callback or memory. */
KALVO_API int kalvo_os_error(const kalvo_reader *r);

/* Frees the reader and closes its file. NULL is allowed. */
KALVO_API void kalvo_close(kalvo_reader *r);

/* ---- A variable --------------------------------------------------------
 * Valid until the next kalvo_next or kalvo_close on its reader, and owned by
 * it. Every len argument may be NULL. */

/* The name: the bytes before the first NUL of the name field, at most 11,
 * followed by a NUL in the returned storage. */
KALVO_API const char *kalvo_var_name(const kalvo_var *v, size_t *len);

/* The type letter, byte 11 with bit 7 cleared: 'C', 'N', 'D', 'L', or any
 * other value (which has no value bytes). */
KALVO_API int kalvo_var_type(const kalvo_var *v);

/* The width and decimals as a listing shows them: for C the width is the
 * stored length less one (the stored length counts the terminating NUL) and
 * the decimals byte is the high byte of the stored length. */
KALVO_API int kalvo_var_width(const kalvo_var *v);
KALVO_API int kalvo_var_decimals(const kalvo_var *v);

/* C: the value bytes present up to the first NUL, followed by a NUL in the
 * returned storage. Any other type: NULL, with *len 0. */
KALVO_API const char *kalvo_var_text(const kalvo_var *v, size_t *len);

/* N: the number; D: the stored day number (see kalvo_date). NaN for any
 * other type and for a cut value. */
KALVO_API double kalvo_var_number(const kalvo_var *v);

/* L: 1 when the stored byte is not 0, else 0. 0 for any other type and for
 * a cut value. */
KALVO_API int kalvo_var_logical(const kalvo_var *v);

/* 1 when the file ends inside the value (fewer value bytes than the type
 * and header ask for), else 0. */
KALVO_API int kalvo_var_cut(const kalvo_var *v);

/* The 32 header bytes exactly as stored. */
KALVO_API const unsigned char *kalvo_var_header(const kalvo_var *v);

/* The value bytes exactly as stored, as many as the file holds (fewer than
 * the header asks for when cut). Never NULL. */
KALVO_API const unsigned char *kalvo_var_value(const kalvo_var *v, size_t *len);

/* ---- Dates ------------------------------------------------------------
 * A date is stored as a day number (day 2305508 is 1 March 1600), in the
 * proleptic Gregorian calendar. */

enum { KALVO_DATE_DAY = 0, KALVO_DATE_BLANK = 1, KALVO_DATE_EARLY = 2, KALVO_DATE_FAR = 3 };

/* What a day number stands for, as a listing shows it: KALVO_DATE_DAY (1
 * March 1600 to 31 December 9999, a fraction dropped), _BLANK (1.0E+100),
 * _EARLY (before, -inf too) or _FAR (after, +inf, NaN). *year, *month and
 * *day receive the date, or 0; KALVO_ERR_ARGUMENT when one is NULL. */
KALVO_API int kalvo_date(double day_number, int *year, int *month, int *day);

/* The day number of a date from 1600-01-01 to 9999-12-31, the inverse of
 * kalvo_date; 0 (no day of the range) for a date that does not exist or
 * lies outside it. */
KALVO_API double kalvo_day_number(int year, int month, int day);

/* Since 1.2. The 10 characters that a listing shows for a day number,
 * "DD-MM-YYYY" (no NUL): "  -  -    " for the blank date, "00-00-0000"
 * before 1 March 1600 (-inf too) and "**-**-****" after 31 December 9999
 * (+inf and NaN); a fraction is dropped. out may not be NULL. */
KALVO_API void kalvo_date_text(double day_number, char out[10]);

/* ---- Guessing the code page ------------------------------------------
 * Since 1.2. A file does not say which code page its texts are in. A guess
 * takes the stored bytes of the texts and names of one file, in any order,
 * and weighs how well each page's decoding of them reads in the languages
 * that the page serves: every pair of adjacent characters of the texts that
 * have a byte above 127, scored by tables learnt from text in each language
 * (texts of ASCII alone read alike in every page: they only tell which
 * language of the Latin script a file is in). Box-drawing characters that
 * join into frames count for the DOS pages that have them. The pages:
 * "CP437", "CP850", "CP865", "CP852", "CP857", "CP866", "CP737" (DOS),
 * "CP1252", "CP1250", "CP1251", "CP1253" (Windows) and "KOI8-R". The
 * scores are integers: the same bytes give the same answer on every host.
 * A guess holds no more than its scores: it allocates once, in
 * kalvo_guess_new, never per text. */

typedef struct kalvo_guess kalvo_guess;

/* Since 1.2. The status of kalvo_guess_result when the texts tell too
 * little: no byte above 127 (ASCII reads alike in every page). Callers then
 * use CP437 and should say so. */
enum { KALVO_GUESS_UNSURE = 2 };

/* Since 1.2. A new guess with nothing added, to be freed with
 * kalvo_guess_free. KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a NULL out
 * (*out is NULL on failure). */
KALVO_API int kalvo_guess_new(kalvo_guess **out);

/* Since 1.2. Adds one text or name: its len stored bytes, which stand
 * between boundaries (as spaces would), not joined to the texts before and
 * after. KALVO_ERR_ARGUMENT for a NULL g, or NULL bytes with len above 0. */
KALVO_API int kalvo_guess_add(kalvo_guess *g, const void *bytes, size_t len);

/* Since 1.2. The page of the texts added so far: *page its name (as above,
 * a name that iconv and Python know), *language the ISO 639-1 code of the
 * language they read most like ("es", "ru"), *margin how much likelier the
 * page is than the likeliest page that would decode them differently, in
 * bits (log2 of the ratio, at most 9999): 0 a tie or less than a bit apart,
 * below 8 a weak guess.
 * Of the pages that decode the bytes seen alike, the first of the list
 * above in the winner's family (DOS, Windows) is named. Each pointer may
 * be NULL; the names are static. KALVO_OK, or
 * KALVO_GUESS_UNSURE with *page "CP437", *language "" and *margin 0, or
 * KALVO_ERR_ARGUMENT (likewise) for a NULL g. */
KALVO_API int kalvo_guess_result(const kalvo_guess *g, const char **page, const char **language,
                                 int *margin);

/* Since 1.2. Empties the guess for the next file. NULL is allowed. */
KALVO_API void kalvo_guess_reset(kalvo_guess *g);

/* Since 1.2. Frees the guess. NULL is allowed. */
KALVO_API void kalvo_guess_free(kalvo_guess *g);

/* ---- Writing ----------------------------------------------------------
 * A writer takes variables one after another and ends with kalvo_commit
 * (the output is complete) or kalvo_abort (it is dropped). A put that fails
 * with KALVO_ERR_ARGUMENT writes nothing and the writer stays usable; after
 * KALVO_ERR_WRITE every later put fails with it, and only kalvo_commit
 * (which then fails too) or kalvo_abort remain.
 *
 * The typed puts write what legacy applications write: the type byte with
 * bit 7 set, the name in upper case (ASCII a-z become A-Z, as the
 * applications store every name), zeros after the name's NUL and in the
 * bytes that readers skip, D as width 1 decimals 0, L as width 1 decimals
 * 0, C with the stored length text length + 1 (the NUL). */

typedef struct kalvo_writer kalvo_writer;

/* Starts a file that replaces path once kalvo_commit succeeds; until then
 * the bytes go to a temporary file beside path (on Linux an unnamed one,
 * which vanishes if the process dies). A device or FIFO at path is written
 * straight through; a symlink's target is replaced; an existing file keeps
 * its mode. KALVO_ERR_OPEN when path cannot be written (errno says why),
 * KALVO_ERR_NOMEM, KALVO_ERR_ARGUMENT for a NULL path or out. */
KALVO_API int kalvo_create(const char *path, kalvo_writer **out);

/* A sink of bytes for kalvo_create_callback: takes all len bytes at data
 * and returns 0, or anything else on a failure. */
typedef int (*kalvo_write_fn)(void *ctx, const void *data, size_t len);

/* A writer whose bytes go to write, called with ctx (owned by the caller),
 * in blocks of up to 64 KiB, strictly in order, the last one from
 * kalvo_commit. kalvo_abort drops the bytes not yet handed over. Writing
 * into memory, or into a file object of a binding, goes through this. */
KALVO_API int kalvo_create_callback(kalvo_write_fn write, void *ctx, kalvo_writer **out);

/* A character variable of len bytes of text (at most 65534, no NUL; text
 * may be NULL when len is 0). name is a NUL-terminated string of 1 to 10
 * bytes, for every put. */
KALVO_API int kalvo_put_text(kalvo_writer *w, const char *name, const char *text, size_t len);

/* A numeric variable with its width and decimals (each 0 to 255). */
KALVO_API int kalvo_put_number(kalvo_writer *w, const char *name, double value, int width,
                               int decimals);

/* A date variable with its day number (see kalvo_day_number; 1.0E+100 is the
 * blank date). */
KALVO_API int kalvo_put_date(kalvo_writer *w, const char *name, double day_number);

/* A logical variable: true when value is not 0. */
KALVO_API int kalvo_put_logical(kalvo_writer *w, const char *name, int value);

/* The 32 header bytes and len value bytes exactly as given. len may not be
 * more than the header's type asks for (the stored length for C, 8 for N and
 * D, 1 for L, 0 for any other type). A shorter value (a cut one) must be the
 * last variable: every put after it fails with KALVO_ERR_ARGUMENT, and
 * kalvo_put_tail takes only 0 bytes. */
KALVO_API int kalvo_put_raw(kalvo_writer *w, const unsigned char header[32], const void *value,
                            size_t len);

/* Variables as a file holds them, each header followed by its value: len
 * bytes that kalvo_put_raw would take one variable at a time (the bytes
 * another writer handed its callback, say, or a run of a file), with the
 * same rule that a cut value, here one that runs past len, must be the
 * last variable. Bytes that end inside a header are KALVO_ERR_ARGUMENT, and
 * then nothing is written. */
KALVO_API int kalvo_put_variables(kalvo_writer *w, const void *bytes, size_t len);

/* Trailing bytes after the last variable (at most 31: fewer than a header;
 * often one 0x1A). Once: every put after it fails with
 * KALVO_ERR_ARGUMENT. */
KALVO_API int kalvo_put_tail(kalvo_writer *w, const void *bytes, size_t len);

/* Ends the output: hands over the last bytes, and for kalvo_create flushes
 * them to disk and puts the file at its path. Always frees w. KALVO_OK, or
 * KALVO_ERR_WRITE (the path is then left as it was and no temporary file
 * remains; for kalvo_create errno says why), or KALVO_ERR_ARGUMENT for a
 * NULL w. */
KALVO_API int kalvo_commit(kalvo_writer *w);

/* Drops the output: the path is left as it was and the temporary file is
 * removed. Frees w; NULL is allowed. */
KALVO_API void kalvo_abort(kalvo_writer *w);

/* The errno value (GetLastError) of the writer's last write failure; 0
 * when there was none, or for a callback. */
KALVO_API int kalvo_writer_os_error(const kalvo_writer *w);

#ifdef __cplusplus
}
#endif

#endif /* KALVO_H_ */
