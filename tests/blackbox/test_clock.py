"""The date and time lines against a fixed clock and time zone."""

import datetime
import unittest

from harness import Tree, compile_check, expected_header


class Clock(Tree):
    def test_local_date_fields_and_utc_seconds(self):
        cases = [
            # clock as local time, zone, the seven date and time lines
            ("2025-03-21 01:00:00", "Asia/Tokyo",
             ["#define ver_int 250321", '#define BUILD_DATEX _T("07e90315")',
              '#define BUILD_DATE _T("2025-03-21")', "#define BUILD_TIME_T 1742486400",
              "#define BUILD_YEAR 2025", "#define BUILD_SHORT_YEAR 25", "#define BUILD_MONTH 3"]),
            # Past 2038: the seconds do not wrap.
            ("2040-06-01 00:00:00", "UTC",
             ["#define ver_int 400601", '#define BUILD_DATEX _T("07f80601")',
              '#define BUILD_DATE _T("2040-06-01")', "#define BUILD_TIME_T 2222121600",
              "#define BUILD_YEAR 2040", "#define BUILD_SHORT_YEAR 40", "#define BUILD_MONTH 6"]),
            ("1999-12-31 12:00:00", "UTC",
             ["#define ver_int -11231", '#define BUILD_DATEX _T("07cf0c1f")',
              '#define BUILD_DATE _T("1999-12-31")', "#define BUILD_TIME_T 946641600",
              "#define BUILD_YEAR 1999", "#define BUILD_SHORT_YEAR -1",
              "#define BUILD_MONTH 12"]),
        ]
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for clock, zone, lines in cases:
            with self.subTest(clock=clock, zone=zone):
                self.stamp(clock=clock, tz=zone)
                wide, _ = self.headers(repo)
                self.assertEqual(wide, expected_header("v1.2-5-gdf90fe7", "v1.2.5", 0xDF90, lines))

    def test_ver_int_is_the_date_as_a_decimal_number_in_every_year(self):
        repo = self.make_repo("app", commits=6, tag="v1.2")
        for year in range(1999, 2011):
            # Noon on 9 May of that year, as SOURCE_DATE_EPOCH gives it.
            epoch = int(datetime.datetime(year, 5, 9, 12, tzinfo=datetime.timezone.utc).timestamp())
            # YYMMDD with the year less 2000 as it is (-1 for 1999).
            expected = int(f"{year - 2000:02d}0509")
            with self.subTest(year=year):
                self.stamp(env={"SOURCE_DATE_EPOCH": str(epoch)}, clock=None)
                source = ('#include "version_mb.h"\n'
                          f"static_assert(mb_ver_int == {expected}, \"YYMMDD\");\n")
                self.assertIsNone(compile_check(repo, source))


if __name__ == "__main__":
    unittest.main()
