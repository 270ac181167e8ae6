// DataBase.SQLServer as one server or a list of them, into the client library's host
// and port values.
#include "db/uServerList.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

TEST(ServerList, ServersAndTheirPorts)
{
    struct TCase {
        const char* text;
        const char* hosts;
        // One entry per host, in the order of the hosts, so a server without a port keeps its
        // empty place: "db1,db2:5433" gives ",5433". Without that comma 5433 would no longer line
        // up with db2.
        const char* ports;
        bool list;
    };
    // A port after an IPv6 address needs the brackets, which the host value drops; the bare "::1"
    // is a host as a whole. Spaces around an entry are trimmed.
    const TCase cases[] = {
        {"", "", "", false},  // the local socket, as before
        {"localhost", "localhost", "", false},
        {"db.example.org:5433", "db.example.org", "5433", false},
        {"/run/postgresql", "/run/postgresql", "", false},
        {"::1", "::1", "", false},
        {"[fd00::7]:6432", "fd00::7", "6432", false},
        {"db1,db2", "db1,db2", "", true},
        {" db1:5432 , db2:5433 ", "db1,db2", "5432,5433", true},
        {"db1,db2:5433", "db1,db2", ",5433", true},
        {"[fd00::1]:5432,db2,10.0.0.3:5434", "fd00::1,db2,10.0.0.3", "5432,,5434", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TServerList list = TServerList::Parse(c.text);
        EXPECT_TRUE(list.Valid()) << list.Error().toStdString();
        EXPECT_EQ(list.Hosts(), c.hosts);
        EXPECT_EQ(list.Ports(), c.ports);
        EXPECT_EQ(list.IsList(), c.list);
    }
}

TEST(ServerList, TextsThatNameNoServersAreRefused)
{
    TTestHome home(true);
    home.UseLanguage("English.ini");
    // Empty entries, ports outside 1 to 65535, and a space or quote inside a name.
    for (const char* text : {"db1,,db2", "db1,", ",db2", "db1:0", "db1:70000", "db 1", "db1,db'2", "[fd00::1]:0"}) {
        SCOPED_TRACE(text);
        const TServerList list = TServerList::Parse(text);
        EXPECT_FALSE(list.Valid());
        EXPECT_TRUE(list.Error().contains(text)) << list.Error().toStdString();
        // One bad entry refuses the whole text: "db1,,db2" doesn't leave db1 and db2 behind.
        EXPECT_TRUE(list.Servers().isEmpty());
    }
}
