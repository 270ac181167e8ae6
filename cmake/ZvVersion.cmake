# The one place of the release: the first entry of packaging/debian/changelog,
#   zuvuri (VERSION-REVISION) unstable; urgency=medium
#   ...
#    -- NAME <MAIL>  Fri, 18 Dec 2026 12:00:00 +0000
# gives ZV_VERSION (project()), ZV_DEBIAN_REVISION (the package's), ZV_RELEASE_DATE
# (YYYY-MM-DD, the AppStream release) and the default ZV_PACKAGE_MAINTAINER.
# -DZV_VERSION=..., -DZV_DEBIAN_REVISION=... and -DZV_PACKAGE_MAINTAINER=... override them.
set(zv_changelog ${CMAKE_CURRENT_LIST_DIR}/../packaging/debian/changelog)
file(STRINGS ${zv_changelog} zv_changelog_lines)
list(GET zv_changelog_lines 0 zv_first)
if(NOT zv_first MATCHES "^zuvuri \\(([0-9][0-9.]*)-([0-9A-Za-z.+~]+)\\) ")
  message(FATAL_ERROR "${zv_changelog}: the first line names no version: ${zv_first}")
endif()
# Read afresh at every configure run (not kept in the cache), so a new changelog entry
# is the new version of every build folder; a value given with -D stands.
if(NOT ZV_VERSION)
  set(ZV_VERSION ${CMAKE_MATCH_1})
endif()
if(NOT ZV_DEBIAN_REVISION)
  set(ZV_DEBIAN_REVISION ${CMAKE_MATCH_2})
endif()

set(zv_trailer "")
foreach(line IN LISTS zv_changelog_lines)
  if(line MATCHES "^ -- (.+ <[^>]+>)  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
    set(zv_trailer ${line})
    break()
  endif()
endforeach()
if(zv_trailer STREQUAL "")
  message(FATAL_ERROR "${zv_changelog}: the first entry has no trailer line")
endif()
if(NOT ZV_PACKAGE_MAINTAINER)
  set(ZV_PACKAGE_MAINTAINER ${CMAKE_MATCH_1})
endif()
set(zv_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND zv_months ${CMAKE_MATCH_3} zv_month)
math(EXPR zv_month "${zv_month} + 1")
if(zv_month LESS 10)
  set(zv_month 0${zv_month})
endif()
set(zv_day ${CMAKE_MATCH_2})
if(zv_day LESS 10)
  set(zv_day 0${zv_day})
endif()
set(ZV_RELEASE_DATE ${CMAKE_MATCH_4}-${zv_month}-${zv_day})
