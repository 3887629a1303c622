#pragma once
// A date or month picker takes a date typed whole, as a clerk types it on
// paper: "10/03/2024" as well as "10032024". The picker moves on by itself
// when a part (the day, the month) is complete; the separator the clerk
// types next then only confirms that move instead of skipping a part.
class QDateTimeEdit;

namespace vexo::widgets {

void typeWholeDates(QDateTimeEdit* picker);

}  // namespace vexo::widgets
