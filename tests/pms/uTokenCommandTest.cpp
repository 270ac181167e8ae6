// zuvuri-admin's token commands as an administrator runs them, on both kinds of
// database: the token printed alone and only its hash kept, the list, the revocation,
// and the refusals with their exit codes.
#include "config/uIniFile.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "pms/uApiTokenStore.h"
#include "tests/common/uBackend.h"
#include "tests/common/uDocumentedJson.h"
#include "tests/common/uTestHome.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {
// The result of one run of the tool. The code stays -1 when the process did not exit normally, so
// a crash matches none of the expected codes 0, 1 and 2.
struct TRun {
    int code = -1;
    QString out, err;
};

// Each command runs as a process of its own on the database named in Setup.ini, while the test
// looks at the same database through dm.
class TokenCommandTest : public TBackendTest {
protected:
    void SetUp() override
    {
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before the database is touched.
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.EnsureDefaultRows();  // the default operator, password = code, every permission
        TIniFile ini(home.File("Setup.ini"));
        ini.WriteBool("Startup", "LoginPrompt", false);
        database.WriteDatabaseKeys(ini, home.File("hotel.db"));
        // The tool is another process and sees these settings only once they are in the file.
        ASSERT_TRUE(ini.UpdateFile());
        // Serves as operator code and as password in Admin, which works because the default
        // operator's password equals its code.
        oper = Settings().DefaultOperator;
    }
    TRun Admin(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", oper);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_ADMIN_TOOL), QStringList{"--home", home.Path(), "--operator", oper, "token"} + args);
        // End of input at once: a tool that asked for something would read nothing instead of
        // waiting out the two minutes.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Declared before dm and so destroyed after it, because the database file lies in this home.
    TTestHome home{true};
    TdmMain dm;
    QString oper;
};
}  // namespace

TEST_P(TokenCommandTest, ATokenIsPrintedOnceKeptHashedListedAndRevoked)
{
    const TRun add = Admin({"add", "cloud-pms", "--for", oper, "--rights", "keys,read"});
    ASSERT_EQ(add.code, 0) << add.err.toStdString();
    const QString secret = add.out.trimmed();
    // Putting the newline back after trimming catches leading blanks and extra line ends; a second
    // line of text would fail the pattern below.
    EXPECT_EQ(add.out, secret + "\n") << "the token alone on standard output";
    EXPECT_TRUE(QRegularExpression("^zvk_[A-Za-z0-9_-]{43}$").match(secret).hasMatch()) << secret.toStdString();
    // Only its hash is kept, and it acts as its operator with its rights.
    QSqlQuery q = dm.NewQuery();
    ASSERT_TRUE(dm.OpenSQL(q, "select token_hash, oper_code, token_rights from zqApiToken") && q.next());
    EXPECT_EQ(q.value(0).toString(), ApiTokenHash(secret));
    EXPECT_NE(q.value(0).toString(), secret);
    // Lets go of the statement before the next tool process writes to the same database.
    q.finish();
    TApiToken found;
    bool failed = true;
    ASSERT_TRUE(TApiTokenStore::Find(secret, &found, &failed));
    EXPECT_EQ(found.OperatorCode.toLower(), oper.toLower());
    EXPECT_EQ(found.Rights, int(TApiRight::Keys) | int(TApiRight::Read));
    // Without --rights the token gets all three rights, as the list below shows, and --for=CODE is
    // taken as well as --for CODE.
    const TRun second = Admin({"add", "kiosk", "--for=" + oper});
    ASSERT_EQ(second.code, 0);
    EXPECT_NE(second.out.trimmed(), secret) << "every token is new";

    TRun list = Admin({"list"});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    QStringList lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Fields are separated by tabs: name, operator and rights first, the state last.
    EXPECT_TRUE(lines[0].startsWith("cloud-pms\t" + found.OperatorCode + "\tkeys,read\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\tvalid"));
    EXPECT_TRUE(lines[1].startsWith("kiosk\t" + found.OperatorCode + "\tkeys,checkout,read\t"));
    EXPECT_FALSE(list.out.contains(secret));
    const TRun json = Admin({"list", "--json"});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QList<QJsonObject> tokens = JsonLines(json.out);
    ASSERT_EQ(tokens.size(), 2) << json.out.toStdString();
    ExpectLikeDocumented(tokens[0], DocumentedJson("zuvuri-admin", "token list --json"));
    EXPECT_EQ(tokens[0].value("rights").toArray(), (QJsonArray{"keys", "read"}));

    // The name is matched without regard to case, and the answer repeats it as it was typed.
    const TRun revoked = Admin({"revoke", "Cloud-PMS"});
    ASSERT_EQ(revoked.code, 0) << revoked.err.toStdString();
    EXPECT_EQ(revoked.out, "Cloud-PMS: revoked\n");
    EXPECT_FALSE(TApiTokenStore::Find(secret, &found, &failed));
    // Find returning false is not enough: the flag tells an unknown token from a lookup that could
    // not be made.
    EXPECT_FALSE(failed);
    list = Admin({"list"});
    // A revoked token stays in the list with its date; "20" is the start of the year.
    EXPECT_TRUE(list.out.split('\n').value(0).contains("\trevoked 20")) << list.out.toStdString();

    struct TCase {
        QStringList args;
        int code;
        const char* says;
    };
    // Code 1 is a well-formed command that the data refuses, code 2 a command line that is wrong
    // in itself. The second case shows that a revoked token keeps its name taken.
    const TCase cases[] = {
        {{"add", "kiosk", "--for", oper}, 1, "there is a token named kiosk already"},
        {{"add", "cloud-pms", "--for", oper}, 1, "there is a token named cloud-pms already"},
        {{"add", "other", "--for", "nobody"}, 1, "there is no operator nobody"},
        {{"add", "other", "--for", oper, "--rights", "keys,doors"}, 2, "--rights takes"},
        {{"add", "bad name", "--for", oper}, 2, "a token's name is"},
        {{"add", "other"}, 2, "option '--for CODE' is required"},
        {{"add", "other", "--for"}, 2, "option '--for' needs a value (CODE)"},
        {{"add", "--for", oper}, 2, "'token add' needs NAME"},
        {{"revoke", "nothing"}, 1, "there is no token named nothing"},
        {{"list", "extra"}, 2, "too many arguments for 'token list': 'extra'"},
        {{"rename"}, 2, "'token' takes one of: add, list, revoke, not 'rename'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TRun r = Admin(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // The log names what was done, never the token.
    ASSERT_TRUE(dm.OpenSQL(q, "select log_description from zqLog where log_description like 'Web key token%'"
                              " order by log_index"));
    QStringList log;
    while (q.next())
        log << q.value(0).toString();
    // Comparing the whole list also shows that none of the refused commands above left such an
    // entry.
    EXPECT_EQ(log, (QStringList{
                       "Web key token cloud-pms made for operator " + found.OperatorCode + " (rights keys,read)",
                       "Web key token kiosk made for operator " + found.OperatorCode + " (rights keys,checkout,read)",
                       "Web key token cloud-pms revoked"}));
}

ZV_BOTH_BACKENDS(TokenCommandTest);
