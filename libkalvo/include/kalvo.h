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
 * negative KALVO_ERR_* values, and says which ones it returns. No function
 * prints, exits or aborts.
 * Threads: handles are independent. Two threads may use two handles at
 * once, never one handle at once. The functions without a handle may be
 * called from any thread. Texts and names are the stored bytes, in whatever
 * DOS code page the application used; nothing is decoded.
 *
 * System error codes (errno after a failed kalvo_open, kalvo_create or
 * kalvo_commit, and kalvo_os_error and kalvo_writer_os_error) are errno
 * values on every platform: on Windows the library converts the system's
 * codes (GetLastError) to them, an unknown one to EIO. (Before 1.2, a
 * Windows reader gave GetLastError values.)
 *
 * Files: the library's own descriptors are opened close-on-exec, so a
 * program that the caller starts inherits none, and are never 0, 1 or 2,
 * so a process started with a standard stream closed does not read its
 * input from them nor print its messages into them. A read or write
 * interrupted by a signal is carried on. */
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
#define KALVO_VERSION_MINOR 2
#define KALVO_VERSION_PATCH 0
#define KALVO_VERSION_STRING "1.2.0"
#define KALVO_VERSION_NUMBER \
  (KALVO_VERSION_MAJOR * 10000 + KALVO_VERSION_MINOR * 100 + KALVO_VERSION_PATCH)

/* The library actually loaded (maybe newer than the header): "1.2.0", 10200. */
KALVO_API const char *kalvo_version(void);
KALVO_API unsigned kalvo_version_number(void);

/* Statuses. KALVO_END comes only from kalvo_next. A later minor version may
 * add failures, for new functions or to say more precisely why an old one
 * failed: treat any negative status not known here as a failure. */
enum {
  KALVO_OK = 0,
  KALVO_END = 1,
  KALVO_ERR_OPEN = -1,     /* the file could not be opened (errno says why) */
  KALVO_ERR_READ = -2,     /* reading failed after the open */
  KALVO_ERR_WRITE = -3,    /* writing, flushing or replacing the output failed */
  KALVO_ERR_NOMEM = -4,    /* memory could not be allocated */
  KALVO_ERR_ARGUMENT = -5, /* a NULL handle or pointer, or what no other status fits */
  /* Since 1.2; a 1.1 library returned KALVO_ERR_ARGUMENT for each. */
  KALVO_ERR_NAME = -6,  /* a typed put's name is empty or longer than 10 bytes */
  KALVO_ERR_VALUE = -7, /* a value, a field or bytes that the writer cannot store */
  KALVO_ERR_STATE = -8  /* a put after a cut value or after the tail */
};

/* A short English text for a status ("read failed"): static, never NULL;
 * "unknown status" for a value not listed above. */
KALVO_API const char *kalvo_strerror(int status);

/* ---- Reading ---------------------------------------------------------- */

typedef struct kalvo_reader kalvo_reader;
typedef struct kalvo_var kalvo_var;

/* Opens the file at path (UTF-8 on Windows) exactly as given: no default
 * extension, no case folding; a FIFO or device is read as it comes. On
 * success *out is a new reader, to be freed with kalvo_close. On failure
 * *out is NULL and the status is KALVO_ERR_OPEN (a missing file, no
 * permission, a directory), KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a
 * NULL path or out; errno then says why. */
KALVO_API int kalvo_open(const char *path, kalvo_reader **out);

/* A reader of size bytes at data, which are not copied: they must stay
 * unchanged until kalvo_close. data may be NULL when size is 0. KALVO_OK,
 * KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a NULL out, or a NULL data
 * with a size. */
KALVO_API int kalvo_open_memory(const void *data, size_t size, kalvo_reader **out);

/* A source of bytes for kalvo_open_callback: fills buf with up to size
 * bytes and returns how many it gave; 0 at the end of the source, a negative
 * value on a failure. A short count is not the end. */
typedef long (*kalvo_read_fn)(void *ctx, void *buf, size_t size);

/* A reader of the bytes that read gives, called with ctx, which the caller
 * owns (kalvo_close does not touch it). read is called with blocks of
 * 64 KiB, strictly forward, never again after it returned 0 or failed; a
 * count larger than it was asked for is a failure. KALVO_OK,
 * KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a NULL read or out. */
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

/* The errno value of the reader's last read failure; 0 when there was
 * none, or for a callback or memory. */
KALVO_API int kalvo_os_error(const kalvo_reader *r);

/* Since 1.2. Why the file read so far looks like no memory file, for a
 * caller to warn before it trusts what follows; 0 while it does not, and
 * for a NULL r. KALVO_SUSPECT_TYPE: a variable whose type letter the format
 * does not define has been read (kalvo_var_type_known 0). A memory file
 * holds none, and what follows one may be no variables at all: a compressed
 * file, a text or random bytes read as variables. Once suspect, a reader
 * stays so, for the first reason met; later minor versions may add
 * reasons. *index and *offset (each may be NULL) receive the kalvo_var_index
 * and kalvo_var_offset of the variable that made it so, or 0. */
enum { KALVO_SUSPECT_TYPE = 1 };
KALVO_API int kalvo_suspect(const kalvo_reader *r, unsigned long long *index,
                            unsigned long long *offset);

/* Frees the reader and closes its file. NULL is allowed. */
KALVO_API void kalvo_close(kalvo_reader *r);

/* ---- A variable --------------------------------------------------------
 * Valid until the next kalvo_next or kalvo_close on its reader, and owned by
 * it. Every len argument may be NULL. */

/* The name: the bytes before the first NUL of the name field, at most
 * KALVO_NAME_MAX (11), followed by a NUL in the returned storage. Since
 * 1.2: that storage holds KALVO_NAME_MAX + 1 bytes whatever the name's
 * length, all of which may be read (for a copy of fixed size, say); those
 * after the NUL are of no meaning. */
#define KALVO_NAME_MAX 11
KALVO_API const char *kalvo_var_name(const kalvo_var *v, size_t *len);

/* The type letter, byte 11 with bit 7 cleared: 'C', 'N', 'D', 'L', or any
 * other value (which has no value bytes). */
KALVO_API int kalvo_var_type(const kalvo_var *v);

/* Since 1.2. 1 when the type letter is one the format defines: 'C', 'N',
 * 'D' or 'L'; else 0 (and the reader is suspect, see kalvo_suspect). */
KALVO_API int kalvo_var_type_known(const kalvo_var *v);

/* Since 1.2. Where the variable lies in its input: the byte offset of its
 * header from the first byte the reader read (64 bits on every host, for
 * files past 4 GiB), and its index, the count of variables before it. */
KALVO_API unsigned long long kalvo_var_offset(const kalvo_var *v);
KALVO_API unsigned long long kalvo_var_index(const kalvo_var *v);

/* The width and decimals as a listing shows them: for C the width is the
 * stored length less one (the stored length counts the terminating NUL) and
 * the decimals byte is the high byte of the stored length. */
KALVO_API int kalvo_var_width(const kalvo_var *v);
KALVO_API int kalvo_var_decimals(const kalvo_var *v);

/* C: the value bytes present up to the first NUL, followed by a NUL in the
 * returned storage. Any other type: NULL, with *len 0. */
KALVO_API const char *kalvo_var_text(const kalvo_var *v, size_t *len);

/* N: the number; D: the stored day number (see kalvo_date). NaN for any
 * other type and for a cut value, so that a stored NaN is told apart only
 * by kalvo_var_has_number. */
KALVO_API double kalvo_var_number(const kalvo_var *v);

/* Since 1.2. 1 when v is an N or D variable with its whole value, so that
 * kalvo_var_number gives the stored number (which may be a NaN); 0 for any
 * other type, for a cut value and for a NULL v. */
KALVO_API int kalvo_var_has_number(const kalvo_var *v);

/* L: 1 when the stored byte is not 0, else 0. 0 for any other type and for
 * a cut value, so that a stored false is told apart only by
 * kalvo_var_has_logical. */
KALVO_API int kalvo_var_logical(const kalvo_var *v);

/* Since 1.2. 1 when v is an L variable with its value byte, so that
 * kalvo_var_logical gives the stored truth; 0 for any other type, for a
 * cut value and for a NULL v. */
KALVO_API int kalvo_var_has_logical(const kalvo_var *v);

/* 1 when the file ends inside the value (fewer value bytes than the type
 * and header ask for), else 0. */
KALVO_API int kalvo_var_cut(const kalvo_var *v);

/* The 32 header bytes exactly as stored. */
KALVO_API const unsigned char *kalvo_var_header(const kalvo_var *v);

/* The value bytes exactly as stored, as many as the file holds (fewer than
 * the header asks for when cut). Never NULL. */
KALVO_API const unsigned char *kalvo_var_value(const kalvo_var *v, size_t *len);

/* ---- Variables in bytes of one's own (since 1.2) ----------------------
 * For a program that finds the variables' boundaries in bytes that it holds,
 * without a reader: to cut a file into pieces at variable boundaries, say,
 * and read each piece with kalvo_open_memory on a thread of its own. The
 * variables lie back to back from a file's first byte, each
 * KALVO_HEADER_SIZE header bytes followed at once by kalvo_value_size bytes
 * of value; a value that the end cuts short, or fewer bytes than a header
 * (the tail), end the file. These functions have no state: they may be
 * called from any thread. */

/* The size of a header, and the most value bytes that follow one. */
#define KALVO_HEADER_SIZE 32
#define KALVO_VALUE_MAX 65535

/* The type letter of a header, as kalvo_var_type gives it. */
KALVO_API int kalvo_header_type(const unsigned char header[KALVO_HEADER_SIZE]);

/* How many value bytes follow a header, as a reader takes them: the stored
 * length for 'C', 8 for 'N' and 'D', 1 for 'L', 0 for any other letter. */
KALVO_API size_t kalvo_value_size(const unsigned char header[KALVO_HEADER_SIZE]);

/* 1 for a type letter that the format defines ('C', 'N', 'D' or 'L'), else
 * 0: what kalvo_var_type_known tells of a variable, for a letter. */
KALVO_API int kalvo_type_known(int type);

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
 * with KALVO_ERR_ARGUMENT, KALVO_ERR_NAME, KALVO_ERR_VALUE or
 * KALVO_ERR_STATE writes nothing and leaves the writer as it was, usable;
 * after KALVO_ERR_WRITE every later put fails with it, and only
 * kalvo_commit (which then fails too) or kalvo_abort remain. A put looks at
 * the writer before its arguments: a NULL w is KALVO_ERR_ARGUMENT, a failed
 * writer KALVO_ERR_WRITE, a writer that takes no more variables (after a
 * cut value or the tail) KALVO_ERR_STATE, whatever the arguments; then the
 * arguments, first to last: a NULL pointer among them is
 * KALVO_ERR_ARGUMENT, a bad name KALVO_ERR_NAME, a bad value
 * KALVO_ERR_VALUE.
 *
 * The typed puts (text, number, date, logical) take name as a
 * NUL-terminated string: its bytes up to the NUL, which therefore cannot
 * hold one, are the name. It must be 1 to 10 bytes (the header's name field
 * keeps room for a NUL), else KALVO_ERR_NAME. They write what legacy
 * applications write: the type byte with bit 7 set, the name in upper case
 * (ASCII a-z become A-Z, as the applications store every name), zeros after
 * the name's NUL and in the bytes that readers skip, D as width 1 decimals
 * 0, L as width 1 decimals 0, C with the stored length text length + 1 (the
 * NUL). kalvo_put_raw and kalvo_put_variables take the name field as stored,
 * whatever its bytes, and never fail with KALVO_ERR_NAME. */

typedef struct kalvo_writer kalvo_writer;

/* Starts a file that replaces path once kalvo_commit succeeds; until then
 * the bytes go to a temporary file beside path (on Linux an unnamed one,
 * which vanishes if the process dies). path is UTF-8 on Windows, as for
 * kalvo_open. A device or FIFO at path is written
 * straight through; a symlink's target is replaced; an existing file keeps
 * its mode, the set-id and sticky bits included (a set-id bit where the
 * file keeps its owner or group), and a file that appears at path before
 * the commit is replaced all the same. KALVO_OK; KALVO_ERR_OPEN when path
 * cannot be written (errno says why), KALVO_ERR_NOMEM, KALVO_ERR_ARGUMENT
 * for a NULL path or out. */
KALVO_API int kalvo_create(const char *path, kalvo_writer **out);

/* A sink of bytes for kalvo_create_callback: takes all len bytes at data
 * and returns 0, or anything else on a failure. */
typedef int (*kalvo_write_fn)(void *ctx, const void *data, size_t len);

/* A writer whose bytes go to write, called with ctx (owned by the caller),
 * in blocks of up to 64 KiB, strictly in order, the last one from
 * kalvo_commit. kalvo_abort drops the bytes not yet handed over. Writing
 * into memory, or into a file object of a binding, goes through this.
 * KALVO_OK, KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a NULL write or
 * out. */
KALVO_API int kalvo_create_callback(kalvo_write_fn write, void *ctx, kalvo_writer **out);

/* Each put returns KALVO_OK; KALVO_ERR_WRITE when the sink failed, now or
 * before; KALVO_ERR_STATE after a cut value or the tail; KALVO_ERR_ARGUMENT
 * for a NULL w, name or header, or a NULL text, value or bytes with a len;
 * and, as each says below, KALVO_ERR_NAME and KALVO_ERR_VALUE. */

/* A character variable of len bytes of text: KALVO_ERR_VALUE for more than
 * 65534 bytes or a NUL among them (it would end the text for every
 * reader). text may be NULL when len is 0. KALVO_ERR_NAME. */
KALVO_API int kalvo_put_text(kalvo_writer *w, const char *name, const char *text, size_t len);

/* A numeric variable with its width and decimals: KALVO_ERR_VALUE unless
 * each is 0 to 255. Any value is stored, NaN and infinities too.
 * KALVO_ERR_NAME. */
KALVO_API int kalvo_put_number(kalvo_writer *w, const char *name, double value, int width,
                               int decimals);

/* A date variable with its day number (see kalvo_day_number; 1.0E+100 is the
 * blank date), any double. KALVO_ERR_NAME, never KALVO_ERR_VALUE. */
KALVO_API int kalvo_put_date(kalvo_writer *w, const char *name, double day_number);

/* A logical variable: true when value is not 0. KALVO_ERR_NAME, never
 * KALVO_ERR_VALUE. */
KALVO_API int kalvo_put_logical(kalvo_writer *w, const char *name, int value);

/* The 32 header bytes and len value bytes exactly as given. len may not be
 * more than the header's type asks for (the stored length for C, 8 for N and
 * D, 1 for L, 0 for any other type): KALVO_ERR_VALUE. A shorter value (a
 * cut one) must be the last variable: every put after it fails with
 * KALVO_ERR_STATE, and kalvo_put_tail takes only 0 bytes. */
KALVO_API int kalvo_put_raw(kalvo_writer *w, const unsigned char header[32], const void *value,
                            size_t len);

/* Since 1.2. Variables as a file holds them, each header followed by its value: len
 * bytes that kalvo_put_raw would take one variable at a time (the bytes
 * another writer handed its callback, say, or a run of a file), with the
 * same rule that a cut value, here one that runs past len, must be the
 * last variable. Bytes that end inside a header are no run of variables
 * (such bytes after the last variable are a tail, for kalvo_put_tail):
 * KALVO_ERR_VALUE, and then nothing is written. */
KALVO_API int kalvo_put_variables(kalvo_writer *w, const void *bytes, size_t len);

/* Since 1.2. Edits the typed fields of the 32 stored header bytes at
 * header, in place, and keeps every other byte (what a file holds beyond
 * the typed fields stays as it was): the type letter, stored with bit 7
 * set (0 to 127; -1 keeps the stored byte); the name, written as given
 * (a NUL-terminated string of 0 to 11 bytes, not upper-cased; the rest of
 * the field becomes zeros; NULL keeps the stored name); the width and
 * decimals as kalvo_var_width and kalvo_var_decimals give them, for the
 * type letter after the edit: for C, width -1 to 254 and decimals 0 to 255
 * (the stored length decimals * 256 + width + 1), for any other type each
 * 0 to 255. KALVO_OK; with header unchanged, KALVO_ERR_ARGUMENT for a
 * NULL header, KALVO_ERR_NAME for a name over 11 bytes, KALVO_ERR_VALUE
 * for a type, width or decimals out of range. */
KALVO_API int kalvo_header_edit(unsigned char header[32], int type, const char *name, int width,
                                int decimals);

/* Since 1.2. A variable of the 32 header bytes as given and the value its
 * type letter asks for, as the typed puts write it: for C the len bytes of
 * text (no NUL, at most the stored length; text may be NULL when len is
 * 0) and zeros up to the stored length (a text that fills it has no NUL,
 * as some files hold); for N and D number; for L one byte,
 * 1 when number is not 0, else 0; for any other type no value bytes (text
 * and number are not used). Writing nothing: KALVO_ERR_ARGUMENT for a
 * NULL w or header (or text with a len), KALVO_ERR_VALUE for a text
 * longer than the stored length or holding a NUL, KALVO_ERR_STATE after a
 * cut value or the tail; KALVO_ERR_WRITE when the sink fails. */
KALVO_API int kalvo_put_value(kalvo_writer *w, const unsigned char header[32], const char *text,
                              size_t len, double number);

/* Trailing bytes after the last variable: KALVO_ERR_VALUE for more than 31
 * (a header's worth would read as a variable); often one 0x1A. Once: every
 * put after it, another kalvo_put_tail too, fails with KALVO_ERR_STATE, as
 * do bytes after a cut value (they would join it). */
KALVO_API int kalvo_put_tail(kalvo_writer *w, const void *bytes, size_t len);

/* Ends the output: hands over the last bytes, and for kalvo_create flushes
 * them to disk and puts the file at its path. Always frees w. KALVO_OK, or
 * KALVO_ERR_WRITE (the path is then left as it was and no temporary file
 * remains; for kalvo_create errno says why), or KALVO_ERR_ARGUMENT for a
 * NULL w. A cut value or a missing tail is no failure here. */
KALVO_API int kalvo_commit(kalvo_writer *w);

/* Drops the output: the path is left as it was and the temporary file is
 * removed. Frees w; NULL is allowed. */
KALVO_API void kalvo_abort(kalvo_writer *w);

/* The errno value of the writer's last write failure; 0 when there was
 * none, or for a callback. */
KALVO_API int kalvo_writer_os_error(const kalvo_writer *w);

/* ---- Files of any bytes ------------------------------------------------
 * Since 1.2. A file replaced whole, with kalvo_create's guarantees, for
 * bytes of any kind (an export, a report): nothing appears at the path
 * until kalvo_output_commit succeeds, and a failure or kalvo_output_abort
 * leaves the path as it was with no temporary file behind. kalvo_create's
 * writers write into one of these. */

typedef struct kalvo_output kalvo_output;

/* Since 1.2. Starts a file that replaces path once kalvo_output_commit
 * succeeds, as kalvo_create does: a temporary file beside path (on Linux an
 * unnamed one) until then; a device or FIFO written straight through; a
 * symlink's target replaced; an existing file's mode (and, where the process
 * may set it, its owner) kept. KALVO_ERR_OPEN (errno says why),
 * KALVO_ERR_NOMEM, or KALVO_ERR_ARGUMENT for a NULL path or out. */
KALVO_API int kalvo_output_create(const char *path, kalvo_output **out);

/* Since 1.2. Writes all len bytes (data may be NULL when len is 0).
 * KALVO_ERR_WRITE when writing failed (kalvo_output_os_error says why):
 * then every later write fails too, and kalvo_output_commit fails and
 * leaves the path as it was. KALVO_ERR_ARGUMENT for a NULL o or data. */
KALVO_API int kalvo_output_write(kalvo_output *o, const void *data, size_t len);

/* Since 1.2. Flushes the file to disk and puts it at its path, atomically:
 * a reader of the path sees the old file or the new one, never a mix.
 * Always frees o. KALVO_OK, KALVO_ERR_WRITE (the path is left as it was, no
 * temporary file remains, and errno says why), or KALVO_ERR_ARGUMENT for a
 * NULL o. */
KALVO_API int kalvo_output_commit(kalvo_output *o);

/* Since 1.2. Drops the file: the path is left as it was and the temporary
 * file is removed. Frees o; NULL is allowed. */
KALVO_API void kalvo_output_abort(kalvo_output *o);

/* Since 1.2. The errno value of the output's last write failure; 0 when
 * there was none. */
KALVO_API int kalvo_output_os_error(const kalvo_output *o);

/* Since 1.2. Removes the named temporary files of the outputs and writers
 * (kalvo_create) under way, up to 16 of them, and of every file handed to
 * a batch (below) not yet committed, in up to 16 batches: for a program's
 * handler of the signals that end it, which then ends it (the library
 * installs no handler). Async-signal-safe. Where a file is written unnamed
 * (Linux, until it is handed to a batch) there is nothing to remove and
 * even SIGKILL leaves nothing behind. */
KALVO_API void kalvo_remove_temporary_files(void);

/* ---- Batches ------------------------------------------------------------
 * Since 1.2. Many files made durable with one flush to disk instead of one
 * each. Each writer or output is handed to the batch in place of its
 * commit: its file, written whole, gets a temporary name beside its path
 * and its descriptor is closed (a batch keeps only names: thousands of files
 * need no more descriptors, and no more memory than their paths).
 * kalvo_batch_commit then flushes them all at once and only then renames
 * each into place, so that every file is still replaced atomically (a
 * reader of a path sees the old file or the new one), and a flush that
 * fails replaces none.
 *
 * The flush: on Linux, syncfs of each file system that the files are on,
 * which writes out every file of it that waits to be written (the batch's
 * among them, but also those of other programs), waits for the disk and
 * asks it to empty its cache; it fails when writing back to that file
 * system failed since the batch met it (Linux 5.8 and later report this).
 * Elsewhere on POSIX, an fsync of each file. On Windows each file is
 * flushed (FlushFileBuffers) as it is handed to the batch and the renames
 * are written through: a batch there saves no flushes, but keeps the same
 * guarantees. After the renames each folder is synced once.
 *
 * The temporary files of a batch are named (".kalvo-replace-PID-N" beside
 * their paths; "kalvo-replace-PID-N.tmp" on Windows): a process killed
 * before kalvo_batch_commit or kalvo_batch_abort leaves them behind, but
 * for kalvo_remove_temporary_files called from its signal handler.
 *
 * A device, FIFO or socket is written straight through, as by kalvo_commit:
 * handing it to a batch just closes it. */

typedef struct kalvo_batch kalvo_batch;

/* Since 1.2. kalvo_batch_new's flags. KALVO_BATCH_NO_SYNC: nothing is
 * flushed to disk (no flush, no sync of folders);
 * each file is still put in place atomically, but a crash of the system
 * may lose files that a commit reported replaced, or leave them empty. */
enum { KALVO_BATCH_NO_SYNC = 1 };

/* Since 1.2. A new, empty batch. KALVO_OK, KALVO_ERR_NOMEM, or
 * KALVO_ERR_ARGUMENT for a NULL out or an unknown flag. */
KALVO_API int kalvo_batch_new(unsigned flags, kalvo_batch **out);

/* Since 1.2. A writer as kalvo_create makes, for a file to be handed to b
 * (kalvo_batch_commit_writer): its temporary file is named from the start,
 * as the hand-over names it anyway, which spares the naming then (on
 * Linux an unnamed file is linked to a name; about an eighth of a batch's
 * time for small files). It may still be committed or aborted on its own.
 * The same statuses as kalvo_create, and KALVO_ERR_ARGUMENT for a NULL b. */
KALVO_API int kalvo_batch_create(kalvo_batch *b, const char *path, kalvo_writer **out);

/* Since 1.2. Ends w as kalvo_commit does and frees it, except that its file
 * is put at its path only by kalvo_batch_commit (a writer of
 * kalvo_create_callback is just committed). KALVO_ERR_WRITE when its bytes
 * could not be written or handed over (errno says why, ENOMEM among
 * others): that file alone is dropped, its path left as it was with no
 * temporary file behind, and the batch goes on (kalvo_batch_abort drops
 * the others too). KALVO_ERR_ARGUMENT for a NULL b or w (w is then not
 * freed). */
KALVO_API int kalvo_batch_commit_writer(kalvo_batch *b, kalvo_writer *w);

/* Since 1.2. The same for an output of kalvo_output_create, which is freed
 * (not when b is NULL). */
KALVO_API int kalvo_batch_commit_output(kalvo_batch *b, kalvo_output *o);

/* Since 1.2. Flushes every file of the batch to disk at once (unless
 * KALVO_BATCH_NO_SYNC), then renames each into place in the order they
 * were handed over, then syncs each of their folders once. Always frees b.
 * KALVO_OK: every file is in place (and durable). KALVO_ERR_WRITE, errno
 * saying why: when the flush failed, no file was replaced; when a rename
 * failed (a folder made read-only meanwhile, say), the files handed over
 * before it are in place and durable, and it and the later ones are left
 * as they were. No temporary file remains either way. KALVO_ERR_ARGUMENT
 * for a NULL b. An empty batch commits at once. */
KALVO_API int kalvo_batch_commit(kalvo_batch *b);

/* Since 1.2. Drops every file handed to the batch: their paths are left as
 * they were and no temporary file remains. Frees b; NULL is allowed. */
KALVO_API void kalvo_batch_abort(kalvo_batch *b);

#ifdef __cplusplus
}
#endif

#endif /* KALVO_H_ */
