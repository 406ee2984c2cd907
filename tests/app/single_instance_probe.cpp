// A Tarvio start as far as the single-instance check, run as its own process by the tests:
//   single_instance_probe SOCKET open FILE...   exits 0 when a running instance took the files,
//                                              3 when this one would have become the first
//   single_instance_probe SOCKET hold          becomes the first, says "listening" and runs until
//                                              it is killed
#include <QCoreApplication>
#include <cstdio>

#include "desktop/single_instance.h"

using tarvio::SingleInstance;

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) return 2;
    SingleInstance instance(args.at(1));
    if (args.at(2) == QLatin1String("hold")) {
        if (instance.claim({}) != SingleInstance::Role::First) return 5;
        std::puts("listening");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    switch (instance.claim(args.mid(3))) {
    case SingleInstance::Role::HandedOver: return 0;
    case SingleInstance::Role::First: return 3;
    case SingleInstance::Role::Alone: return 4;
    }
    return 2;
}
