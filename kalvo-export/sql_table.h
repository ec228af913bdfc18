// The SQL table: its columns and their types in each dialect.
#ifndef KALVO_EXPORT_SQL_TABLE_H_
#define KALVO_EXPORT_SQL_TABLE_H_

#include <string>

#include "writer.h"

namespace kalvo {

// The statements that make the table, as the options ask: DROP TABLE IF
// EXISTS, CREATE TABLE IF NOT EXISTS, both, or none; each ends its line.
std::string table_statements(const Writer& w);

// The column names, quoted and separated by ", ", as COPY lists them.
std::string column_list(const Writer& w);

}  // namespace kalvo

#endif  // KALVO_EXPORT_SQL_TABLE_H_
