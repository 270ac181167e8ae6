// zuvuri-card: the card tool of the virtual encoder (see TCardTool).
#include "card/tool/uCardTool.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TCardTool tool(out, err);
    return tool.Run(app.arguments().mid(1));
}
