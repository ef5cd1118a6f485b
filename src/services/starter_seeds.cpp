#include "services/starter_seeds.h"

#include "database/connection.h"
#include "services/structured_data_service.h"

#include <QStringList>
#include <QVariant>

namespace quorel {

namespace {

const QString APOSTOLIC_FATHERS_EDITION = QStringLiteral(
    "The Writings of the Apostolic Fathers, trans. Alexander Roberts, James Donaldson, and F. Crombie "
    "(Edinburgh: T. & T. Clark, 1870), Project Gutenberg eBook 77576.");
const QString APOSTOLIC_FATHERS_URL = QStringLiteral("https://www.gutenberg.org/ebooks/77576");
const QString NPNF2_14_URL = QStringLiteral("https://ccel.org/ccel/schaff/npnf214");
// The Seven Ecumenical Councils volume does not ship with the program, so the shared bibliography points to
// the free online text instead of the library.
const QString NPNF2_14_BIBLIOGRAPHY =
    QStringLiteral("Philip Schaff and Henry Wace, NPNF2-14, The Seven Ecumenical Councils (free online text): ") +
    NPNF2_14_URL;
const QString COUNCIL_NOTE = QStringLiteral(
    "Classification and reception vary by Christian communion; use the status and reception "
    "fields explicitly.");
const QString TIMELINE_SOURCE =
    QStringLiteral("Starter chronology; verify and expand with linked primary and scholarly sources.");
const QString MAP_SOURCE = QStringLiteral("Starter gazetteer; coordinates are approximate research aids.");
const QString NICAEA_MODERN = QStringLiteral("Nicaea (\u0130znik)");

QVariantMap father(const QString& author, const QString& date_range, const QString& location, const QString& work,
                   const QString& context, const QString& topics, const QString& authenticity, const QString& edition,
                   const QString& notes = {}) {
    return {{QStringLiteral("author"), author},
            {QStringLiteral("date_range"), date_range},
            {QStringLiteral("location"), location},
            {QStringLiteral("historical_context"), context},
            {QStringLiteral("work"), work},
            {QStringLiteral("source_edition"), edition},
            {QStringLiteral("theological_topics"), topics},
            {QStringLiteral("authenticity_status"), authenticity},
            {QStringLiteral("scholarly_notes"), notes}};
}

QVariantMap council(const QString& name, const QString& date_text, const QString& location, const QString& status,
                    const QString& controversy, const QString& sources, const QString& bibliography) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("date_text"), date_text},
            {QStringLiteral("location"), location},
            {QStringLiteral("status"), status},
            {QStringLiteral("doctrinal_controversy"), controversy},
            {QStringLiteral("source_documents"), sources},
            {QStringLiteral("bibliography"), bibliography},
            {QStringLiteral("scholarly_notes"), COUNCIL_NOTE}};
}

QVariantMap event(int year, const QString& title, const QString& category, const QString& location,
                  const QString& description) {
    static const QList<int> approximate_years = {30, 49, 95, 110, 155, 180, 540, 1455};
    return {{QStringLiteral("title"), title},
            {QStringLiteral("start_year"), year},
            {QStringLiteral("approximate"), approximate_years.contains(year) ? 1 : 0},
            {QStringLiteral("category"), category},
            {QStringLiteral("description"), description},
            {QStringLiteral("location"), location},
            {QStringLiteral("source"), TIMELINE_SOURCE}};
}

QVariantMap place(const QString& name, double latitude, double longitude, const QString& category,
                  const QString& description) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("latitude"), latitude},
            {QStringLiteral("longitude"), longitude},
            {QStringLiteral("category"), category},
            {QStringLiteral("description"), description},
            {QStringLiteral("source"), MAP_SOURCE}};
}

QList<qint64> create_all(Database& database, const QString& kind, const QList<QVariantMap>& records) {
    return StructuredDataService(database, kind).create_all(records);
}

QVariant optional_id(std::optional<qint64> id) { return id ? QVariant(*id) : QVariant(); }

}  // namespace

namespace starter_seeds {

QList<QVariantMap> fathers_records() {
    const QString af = APOSTOLIC_FATHERS_EDITION;
    return {
        father(QStringLiteral("Clement of Rome (traditional attribution)"), QStringLiteral("late first century"),
               QStringLiteral("Rome / Corinth"), QStringLiteral("First Epistle of Clement to the Corinthians"),
               QStringLiteral("A letter from the church at Rome to the church at Corinth after the deposition of "
                              "Corinthian presbyters, urging concord and order."),
               QStringLiteral("church order, repentance, humility, resurrection"),
               QStringLiteral("Anonymous letter traditionally attributed to Clement of Rome"), af,
               QStringLiteral("The letter names no author; the attribution to Clement rests on second-century "
                              "witnesses such as Dionysius of Corinth and Irenaeus.")),
        father(QStringLiteral("Ignatius of Antioch"), QStringLiteral("early second century"),
               QStringLiteral("Antioch / Smyrna / Rome"), QStringLiteral("Epistles of Ignatius (shorter recension)"),
               QStringLiteral("Letters written while Ignatius was taken under guard from Antioch to Rome for "
                              "martyrdom."),
               QStringLiteral("episcopacy, unity, Eucharist, martyrdom, docetism"),
               QStringLiteral("Seven letters of the middle recension widely accepted; longer recension "
                              "interpolated"),
               af,
               QStringLiteral("The letters survive in short (Syriac), middle and long recensions; most scholars "
                              "accept the seven letters of the middle recension, while the long recension is a "
                              "later expansion.")),
        father(QStringLiteral("Polycarp of Smyrna"), QStringLiteral("c. 69\u2013155"),
               QStringLiteral("Smyrna / Philippi"), QStringLiteral("Epistle of Polycarp to the Philippians"),
               QStringLiteral("A pastoral letter to the church at Philippi transmitted with the Apostolic "
                              "Fathers."),
               QStringLiteral("faith, ethics, ministry, perseverance"),
               QStringLiteral("Anciently attributed to Polycarp"), af),
        father(QStringLiteral("Anonymous"), QStringLiteral("second century (dating disputed)"),
               QStringLiteral("Unknown"), QStringLiteral("Epistle to Diognetus"),
               QStringLiteral("An apology addressed to an inquirer named Diognetus, describing Christians as "
                              "citizens of heaven living in the world."),
               QStringLiteral("apologetics, Christian life, revelation, atonement"), QStringLiteral("Author unknown"),
               af,
               QStringLiteral("Known from a single manuscript destroyed at Strasbourg in 1870; the closing "
                              "chapters may come from a different work.")),
        father(QStringLiteral("Papias of Hierapolis"), QStringLiteral("early second century"),
               QStringLiteral("Hierapolis"), QStringLiteral("Fragments of Papias"),
               QStringLiteral("Sayings and traditions about the apostles and the gospels, preserved only in "
                              "quotations by later writers."),
               QStringLiteral("oral tradition, gospel origins, millennialism"),
               QStringLiteral("Fragments transmitted by later authors"), af,
               QStringLiteral("The five books of the Expositions of the Sayings of the Lord are lost; the "
                              "fragments come chiefly from Irenaeus and Eusebius.")),
        father(QStringLiteral("Anonymous"), QStringLiteral("commonly dated c. 50\u2013120"),
               QStringLiteral("Syria (probable)"), QStringLiteral("The Didache (Teaching of the Twelve Apostles)"),
               QStringLiteral("A short church manual on the Two Ways, baptism, fasting, prayer, the Eucharist "
                              "and ministry."),
               QStringLiteral("ethics, baptism, Eucharist, church order"), QStringLiteral("Anonymous compilation"),
               QStringLiteral("The Teaching of the Twelve Apostles, in Ante-Nicene Fathers, vol. 7, ed. Alexander "
                              "Roberts, James Donaldson, and A. Cleveland Coxe (Buffalo: Christian Literature "
                              "Publishing Co., 1886)."),
               QStringLiteral("Rediscovered by Philotheos Bryennios in a Constantinople manuscript of 1056 and "
                              "published in 1883; its date and place remain debated.")),
        father(QStringLiteral("Justin Martyr"), QStringLiteral("c. 100\u2013165"), QStringLiteral("Rome"),
               QStringLiteral("First and Second Apologies; Dialogue with Trypho"),
               QStringLiteral("Defences of Christianity addressed to the emperors and a dialogue with a Jewish "
                              "interlocutor, written by a philosopher-convert teaching in Rome."),
               QStringLiteral("Logos, apologetics, baptism, Eucharist, prophecy"), QStringLiteral("Authentic"),
               QStringLiteral("The Writings of Justin Martyr, in Ante-Nicene Fathers, vol. 1, ed. Alexander "
                              "Roberts and James Donaldson (Buffalo: Christian Literature Publishing Co., 1885)."),
               QStringLiteral("The Second Apology may be an appendix to the First rather than a separate work.")),
        father(QStringLiteral("Irenaeus of Lyons"), QStringLiteral("c. 130\u2013202"), QStringLiteral("Lyons"),
               QStringLiteral("Against Heresies"),
               QStringLiteral("A refutation of Valentinian and other Gnostic systems by the bishop of Lyons."),
               QStringLiteral("recapitulation, apostolic tradition, rule of faith, creation"),
               QStringLiteral("Authentic"),
               QStringLiteral("Irenaeus, Against Heresies, in Ante-Nicene Fathers, vol. 1, ed. Alexander Roberts "
                              "and James Donaldson (Buffalo: Christian Literature Publishing Co., 1885).")),
        father(QStringLiteral("Eusebius of Caesarea"), QStringLiteral("c. 260\u2013339"),
               QStringLiteral("Caesarea Maritima"), QStringLiteral("Church History (Historia Ecclesiastica)"),
               QStringLiteral("The first comprehensive history of the church from the apostles to the reign of "
                              "Constantine, quoting many earlier sources."),
               QStringLiteral("church history, canon, persecution, succession of bishops"), QStringLiteral("Authentic"),
               QStringLiteral("Eusebius, Church History, trans. Arthur Cushman McGiffert, in Nicene and "
                              "Post-Nicene Fathers, Second Series, vol. 1 (New York: Christian Literature Co., "
                              "1890).")),
        father(QStringLiteral("Athanasius of Alexandria"), QStringLiteral("c. 296\u2013373"),
               QStringLiteral("Alexandria"), QStringLiteral("On the Incarnation; Orations against the Arians"),
               QStringLiteral("Works of the bishop of Alexandria who defended the faith of Nicaea through five "
                              "exiles."),
               QStringLiteral("incarnation, Trinity, homoousios, salvation"),
               QStringLiteral("Authentic (the fourth Oration disputed)"),
               QStringLiteral("Athanasius, Select Works and Letters, ed. Archibald Robertson, in Nicene and "
                              "Post-Nicene Fathers, Second Series, vol. 4 (New York: Christian Literature Co., "
                              "1892)."),
               QStringLiteral("Many scholars doubt that the fourth Oration against the Arians is by "
                              "Athanasius.")),
        father(QStringLiteral("Cyril of Jerusalem"), QStringLiteral("c. 313\u2013386"), QStringLiteral("Jerusalem"),
               QStringLiteral("Catechetical Lectures"),
               QStringLiteral("Lectures given to candidates for baptism in Jerusalem, followed by five "
                              "mystagogical lectures on the sacraments."),
               QStringLiteral("catechesis, baptism, creed, Eucharist"),
               QStringLiteral("Authentic (the mystagogical lectures disputed)"),
               QStringLiteral("Cyril of Jerusalem, Catechetical Lectures, trans. Edwin Hamilton Gifford, in Nicene "
                              "and Post-Nicene Fathers, Second Series, vol. 7 (New York: Christian Literature Co., "
                              "1894)."),
               QStringLiteral("Some manuscripts ascribe the five mystagogical lectures to Cyril's successor John "
                              "of Jerusalem.")),
        father(QStringLiteral("Basil of Caesarea (Basil the Great)"), QStringLiteral("c. 330\u2013379"),
               QStringLiteral("Caesarea in Cappadocia"), QStringLiteral("On the Holy Spirit"),
               QStringLiteral("A defence of the doxology giving glory to the Father with the Son together with "
                              "the Holy Spirit."),
               QStringLiteral("Holy Spirit, Trinity, doxology, tradition"), QStringLiteral("Authentic"),
               QStringLiteral("Basil, On the Holy Spirit, trans. Blomfield Jackson, in Nicene and Post-Nicene "
                              "Fathers, Second Series, vol. 8 (New York: Christian Literature Co., 1895).")),
        father(QStringLiteral("Gregory of Nazianzus"), QStringLiteral("c. 329\u2013390"),
               QStringLiteral("Constantinople"), QStringLiteral("Five Theological Orations"),
               QStringLiteral("Orations preached in Constantinople in 380 on the knowledge of God, the Son and "
                              "the Holy Spirit."),
               QStringLiteral("theology, Trinity, divinity of the Spirit"), QStringLiteral("Authentic"),
               QStringLiteral("Gregory Nazianzen, Select Orations, trans. Charles Gordon Browne and James Edward "
                              "Swallow, in Nicene and Post-Nicene Fathers, Second Series, vol. 7 (New York: "
                              "Christian Literature Co., 1894)."),
               QStringLiteral("In the numbering of Gregory's orations the five theological orations are Orations "
                              "27 to 31.")),
        father(QStringLiteral("Hilary of Poitiers"), QStringLiteral("c. 310\u2013367"), QStringLiteral("Poitiers"),
               QStringLiteral("On the Trinity"),
               QStringLiteral("A Latin defence of the divinity of the Son, written largely during Hilary's exile "
                              "in Phrygia."),
               QStringLiteral("Trinity, divinity of Christ, Arianism"), QStringLiteral("Authentic"),
               QStringLiteral("Hilary of Poitiers, On the Trinity, trans. E. W. Watson and L. Pullan, in Nicene "
                              "and Post-Nicene Fathers, Second Series, vol. 9 (New York: Christian Literature "
                              "Co., 1899).")),
        father(QStringLiteral("Augustine of Hippo"), QStringLiteral("354\u2013430"), QStringLiteral("Hippo Regius"),
               QStringLiteral("Confessions; The City of God"),
               QStringLiteral("An autobiographical prayer of conversion, and a defence of Christianity after the "
                              "sack of Rome in 410 set in a theology of history."),
               QStringLiteral("grace, conversion, sin, the two cities"), QStringLiteral("Authentic"),
               QStringLiteral("The Confessions of Saint Augustine, trans. Edward Bouverie Pusey, Project "
                              "Gutenberg eBook 3296; The City of God, trans. Marcus Dods, in Nicene and "
                              "Post-Nicene Fathers, First Series, vol. 2 (Buffalo: Christian Literature Co., "
                              "1887).")),
        father(QStringLiteral("John of Damascus"), QStringLiteral("c. 675\u2013749"),
               QStringLiteral("Damascus / Mar Saba"), QStringLiteral("An Exact Exposition of the Orthodox Faith"),
               QStringLiteral("The third part of the Fount of Knowledge, a summary of Greek patristic teaching."),
               QStringLiteral("Trinity, Christology, icons, sacraments"), QStringLiteral("Authentic"),
               QStringLiteral("John of Damascus, An Exact Exposition of the Orthodox Faith, trans. S. D. F. "
                              "Salmond, in Nicene and Post-Nicene Fathers, Second Series, vol. 9 (New York: "
                              "Christian Literature Co., 1899).")),
    };
}

QList<QVariantMap> council_records() {
    const QString npnf = NPNF2_14_BIBLIOGRAPHY;
    return {
        council(QStringLiteral("Council of Jerusalem"), QStringLiteral("c. 49"), QStringLiteral("Jerusalem"),
                QStringLiteral("Apostolic council; normative across traditions"),
                QStringLiteral("Gentile converts and the law of Moses"),
                QStringLiteral("Acts 15:1\u201335, with the apostolic letter of Acts 15:23\u201329"),
                QStringLiteral("Acts 15 and Galatians 2:1\u201310, read in the World English Bible on the Bible "
                               "page.")),
        council(QStringLiteral("First Council of ") + NICAEA, QStringLiteral("325"), NICAEA_MODERN,
                QStringLiteral("Ecumenical in Chalcedonian traditions"), QStringLiteral("Arian controversy"),
                QStringLiteral("Nicene Creed; twenty canons"), npnf),
        council(QStringLiteral("First Council of Constantinople"), QStringLiteral("381"),
                QStringLiteral("Constantinople"), QStringLiteral("Ecumenical in Chalcedonian traditions"),
                QStringLiteral("Arianism and the controversy over the divinity of the Holy Spirit"),
                QStringLiteral("Niceno-Constantinopolitan Creed; canons"), npnf),
        council(QStringLiteral("Council of Carthage"), QStringLiteral("397"), QStringLiteral("Carthage"),
                QStringLiteral("Local North African council with wide reception"),
                QStringLiteral("Canon of Scripture and church discipline"),
                QStringLiteral("Canons, including a list of the canonical books of Scripture"),
                QStringLiteral("The African canons survive in the Code of Canons of the African Church (419), "
                               "translated in Schaff and Wace, NPNF2-14.")),
        council(QStringLiteral("Council of Ephesus"), QStringLiteral("431"), QStringLiteral("Ephesus"),
                QStringLiteral("Ecumenical in Chalcedonian traditions; reception disputed across communions"),
                QStringLiteral("Nestorian controversy over the title Theotokos"),
                QStringLiteral("Letters of Cyril of Alexandria to Nestorius; decrees and canons"), npnf),
        council(QStringLiteral("Council of Chalcedon"), QStringLiteral("451"), QStringLiteral("Chalcedon"),
                QStringLiteral("Ecumenical in Chalcedonian traditions; rejected by Oriental Orthodox churches"),
                QStringLiteral("Christological controversy following Ephesus"),
                QStringLiteral("Definition of Chalcedon and twenty-eight canons"), npnf),
        council(QStringLiteral("Second Council of Orange"), QStringLiteral("529"),
                QStringLiteral("Orange (Arausio), Gaul"),
                QStringLiteral("Local council whose canons on grace gained authoritative status in the West"),
                QStringLiteral("Controversy over grace and free will (later called Semi-Pelagian)"),
                QStringLiteral("Twenty-five canons and a concluding statement of faith"),
                QStringLiteral("The canons are printed in the standard collections of conciliar texts, such as "
                               "Mansi, Sacrorum Conciliorum nova et amplissima collectio, vol. 8.")),
        council(QStringLiteral("Second Council of Constantinople"), QStringLiteral("553"),
                QStringLiteral("Constantinople"), QStringLiteral("Ecumenical in Chalcedonian traditions"),
                QStringLiteral("The Three Chapters controversy"),
                QStringLiteral("Sentence of the council and fourteen anathemas"), npnf),
        council(QStringLiteral("Third Council of Constantinople"), QStringLiteral("680\u2013681"),
                QStringLiteral("Constantinople"), QStringLiteral("Ecumenical in Chalcedonian traditions"),
                QStringLiteral("Monothelite controversy"),
                QStringLiteral("Definition of faith on the two wills and two operations of Christ"), npnf),
        council(QStringLiteral("Quinisext Council (in Trullo)"), QStringLiteral("692"),
                QStringLiteral("Constantinople"),
                QStringLiteral("Canons received as ecumenical in Eastern Orthodoxy; never received in the West"),
                QStringLiteral("Church discipline left unsettled by the fifth and sixth councils"),
                QStringLiteral("One hundred and two canons"), npnf),
        council(QStringLiteral("Second Council of ") + NICAEA, QStringLiteral("787"), NICAEA_MODERN,
                QStringLiteral("Ecumenical in Catholic and Eastern Orthodox traditions"),
                QStringLiteral("Iconoclast controversy"),
                QStringLiteral("Definition on the veneration of icons; twenty-two canons"), npnf),
        council(QStringLiteral("Council of Constantinople (Photian)"), QStringLiteral("879\u2013880"),
                QStringLiteral("Constantinople"),
                QStringLiteral("Received as authoritative in Eastern Orthodoxy; Western reception disputed"),
                QStringLiteral("The restoration of Photius and the integrity of the Creed"),
                QStringLiteral("Acts of the council"),
                QStringLiteral("Francis Dvornik, The Photian Schism: History and Legend (Cambridge: Cambridge "
                               "University Press, 1948).")),
        council(QStringLiteral("Councils of Constantinople (Palamite)"), QStringLiteral("1341\u20131351"),
                QStringLiteral("Constantinople"), QStringLiteral("Received in Eastern Orthodoxy"),
                QStringLiteral("Hesychast controversy over the essence and energies of God"),
                QStringLiteral("Synodal tomes of 1341, 1347 and 1351"),
                QStringLiteral("John Meyendorff, A Study of Gregory Palamas (London: Faith Press, 1964).")),
        council(QStringLiteral("Synod of Jerusalem"), QStringLiteral("1672"), QStringLiteral("Jerusalem / Bethlehem"),
                QStringLiteral("Pan-Orthodox synod; widely authoritative in Eastern Orthodoxy"),
                QStringLiteral("Response to the Calvinist confession attributed to Cyril Lucaris"),
                QStringLiteral("Confession of Dositheus (eighteen decrees)"),
                QStringLiteral("The Confession of Dositheus is printed in Philip Schaff, The Creeds of "
                               "Christendom, vol. 2 (New York: Harper, 1877).")),
    };
}

QList<QVariantMap> timeline_records() {
    const QString early = QStringLiteral("early Christianity");
    const QString councils = QStringLiteral("councils");
    const QString roman = QStringLiteral("Roman history");
    const QString medieval = QStringLiteral("medieval Christianity");
    const QString reformation = QStringLiteral("Reformation");
    const QString world = QStringLiteral("world history");
    const QString manuscripts = QStringLiteral("manuscript discoveries");
    return {
        event(30, QStringLiteral("Crucifixion and resurrection of Jesus"), early, QStringLiteral("Jerusalem"),
              QStringLiteral("Jesus is crucified under Pontius Pilate; his followers proclaim his resurrection.")),
        event(49, QStringLiteral("Council of Jerusalem"), councils, QStringLiteral("Jerusalem"),
              QStringLiteral("The apostles and elders decide that Gentile believers need not keep the law of "
                             "Moses (Acts 15).")),
        event(64, QStringLiteral("Neronian persecution"), roman, QStringLiteral("Rome"),
              QStringLiteral("After the great fire of Rome, Nero blames and executes Christians.")),
        event(70, QStringLiteral("Destruction of the Second Temple"), early, QStringLiteral("Jerusalem"),
              QStringLiteral("Roman forces under Titus take Jerusalem and destroy the Temple.")),
        event(95, QStringLiteral("First Clement written"), early, QStringLiteral("Rome / Corinth"),
              QStringLiteral("The church at Rome writes to the church at Corinth urging concord.")),
        event(110, QStringLiteral("Martyrdom of Ignatius of Antioch"), early, QStringLiteral("Rome"),
              QStringLiteral("Ignatius writes seven letters on his way to martyrdom in Rome.")),
        event(155, QStringLiteral("Martyrdom of Polycarp"), early, QStringLiteral("Smyrna"),
              QStringLiteral("The aged bishop of Smyrna is burned; the church's account is the earliest martyr "
                             "narrative outside the New Testament.")),
        event(180, QStringLiteral("Irenaeus writes Against Heresies"), early, QStringLiteral("Lyons"),
              QStringLiteral("The bishop of Lyons refutes Gnostic teaching and appeals to apostolic "
                             "tradition.")),
        event(250, QStringLiteral("Decian persecution"), roman, QStringLiteral("Roman Empire"),
              QStringLiteral("Emperor Decius requires every inhabitant to sacrifice to the gods and obtain a "
                             "certificate.")),
        event(303, QStringLiteral("Great Persecution begins under Diocletian"), roman, QStringLiteral("Roman Empire"),
              QStringLiteral("Edicts order churches destroyed, Scriptures surrendered and clergy arrested.")),
        event(312, QStringLiteral("Battle of the Milvian Bridge"), roman, QStringLiteral("Rome"),
              QStringLiteral("Constantine defeats Maxentius and becomes master of the West.")),
        event(313, QStringLiteral("Edict of Milan"), roman, QStringLiteral("Milan"),
              QStringLiteral("Constantine and Licinius agree to tolerate Christianity and restore church "
                             "property.")),
        event(325, QStringLiteral("First Council of ") + NICAEA, councils, NICAEA,
              QStringLiteral("The first ecumenical council condemns Arius and issues the Nicene Creed.")),
        event(367, QStringLiteral("Athanasius lists the New Testament canon"), early, QStringLiteral("Alexandria"),
              QStringLiteral("Athanasius's thirty-ninth festal letter lists the twenty-seven books of the New "
                             "Testament.")),
        event(380, QStringLiteral("Edict of Thessalonica"), roman, QStringLiteral("Thessalonica"),
              QStringLiteral("Theodosius I declares the Nicene faith the religion of the empire.")),
        event(381, QStringLiteral("First Council of Constantinople"), councils, QStringLiteral("Constantinople"),
              QStringLiteral("The second ecumenical council affirms the divinity of the Holy Spirit.")),
        event(386, QStringLiteral("Conversion of Augustine"), early, QStringLiteral("Milan"),
              QStringLiteral("Augustine turns to Christ in a garden in Milan, as told in Confessions VIII.")),
        event(410, QStringLiteral("Sack of Rome by Alaric"), roman, QStringLiteral("Rome"),
              QStringLiteral("The Visigoths sack Rome, prompting Augustine's City of God.")),
        event(431, QStringLiteral("Council of Ephesus"), councils, QStringLiteral("Ephesus"),
              QStringLiteral("The council condemns Nestorius and affirms Mary as Theotokos.")),
        event(451, QStringLiteral("Council of Chalcedon"), councils, QStringLiteral("Chalcedon"),
              QStringLiteral("The council defines Christ as one person in two natures.")),
        event(476, QStringLiteral("Conventional end of the Western Roman Empire"), roman,
              QStringLiteral("Ravenna / Rome"),
              QStringLiteral("Odoacer deposes Romulus Augustulus, the last western emperor.")),
        event(537, QStringLiteral("Hagia Sophia consecrated"), medieval, QStringLiteral("Constantinople"),
              QStringLiteral("Justinian's great church of Holy Wisdom is dedicated.")),
        event(540, QStringLiteral("Rule of St. Benedict composed"), medieval, QStringLiteral("Monte Cassino"),
              QStringLiteral("Benedict of Nursia writes the rule that shapes Western monasticism.")),
        event(590, QStringLiteral("Gregory the Great becomes pope"), medieval, QStringLiteral("Rome"),
              QStringLiteral("Gregory I begins a pontificate known for pastoral care and the mission to the "
                             "English.")),
        event(622, QStringLiteral("The Hijra and the rise of Islam"), world, QStringLiteral("Mecca / Medina"),
              QStringLiteral("Muhammad moves from Mecca to Medina, the start of the Islamic calendar.")),
        event(726, QStringLiteral("Iconoclast controversy begins"), medieval, QStringLiteral("Constantinople"),
              QStringLiteral("Emperor Leo III moves against the veneration of icons.")),
        event(787, QStringLiteral("Second Council of ") + NICAEA, councils, NICAEA,
              QStringLiteral("The seventh ecumenical council restores the veneration of icons.")),
        event(800, QStringLiteral("Coronation of Charlemagne"), medieval, QStringLiteral("Rome"),
              QStringLiteral("Pope Leo III crowns Charlemagne emperor on Christmas Day.")),
        event(863, QStringLiteral("Mission of Cyril and Methodius"), medieval, QStringLiteral("Great Moravia"),
              QStringLiteral("The brothers from Thessalonica bring the liturgy and Scripture to the Slavs in their "
                             "own language.")),
        event(988, QStringLiteral("Baptism of Rus'"), medieval, QStringLiteral("Kyiv"),
              QStringLiteral("Prince Vladimir of Kyiv is baptised and his people follow.")),
        event(1054, QStringLiteral("East\u2013West Schism conventionally dated"), medieval,
              QStringLiteral("Rome / Constantinople"),
              QStringLiteral("Papal legates and Patriarch Michael Cerularius exchange excommunications.")),
        event(1204, QStringLiteral("Fourth Crusade sacks Constantinople"), medieval, QStringLiteral("Constantinople"),
              QStringLiteral("Crusaders capture and plunder the city and set up a Latin empire.")),
        event(1351, QStringLiteral("Palamite council affirms hesychasm"), councils, QStringLiteral("Constantinople"),
              QStringLiteral("A council in Constantinople upholds Gregory Palamas's distinction of essence and "
                             "energies.")),
        event(1453, QStringLiteral("Fall of Constantinople"), world, QStringLiteral("Constantinople"),
              QStringLiteral("The Ottoman army of Mehmed II takes the city; the Byzantine Empire ends.")),
        event(1455, QStringLiteral("Gutenberg Bible printed"), reformation, QStringLiteral("Mainz"),
              QStringLiteral("The first major book printed with movable metal type in Europe is completed.")),
        event(1517, QStringLiteral("Martin Luther's Ninety-five Theses"), reformation, QStringLiteral("Wittenberg"),
              QStringLiteral("Luther's theses against the sale of indulgences open public debate.")),
        event(1536, QStringLiteral("Calvin's Institutes first published"), reformation, QStringLiteral("Basel"),
              QStringLiteral("The first Latin edition of the Institutes of the Christian Religion appears.")),
        event(1545, QStringLiteral("Council of Trent"), councils, QStringLiteral("Trent / Bologna"),
              QStringLiteral("The Catholic council opens; it meets in three periods until 1563.")),
        event(1611, QStringLiteral("King James Version published"), reformation, QStringLiteral("London"),
              QStringLiteral("The Authorized Version of the English Bible is printed by Robert Barker.")),
        event(1672, QStringLiteral("Synod of Jerusalem"), councils, QStringLiteral("Jerusalem"),
              QStringLiteral("Under Patriarch Dositheus the synod answers Calvinist teaching with eighteen "
                             "decrees.")),
        event(1869, QStringLiteral("First Vatican Council"), councils, QStringLiteral("Rome"),
              QStringLiteral("The council defines papal primacy and infallibility in 1870.")),
        event(1945, QStringLiteral("Discovery of the Nag Hammadi codices"), manuscripts, QStringLiteral("Nag Hammadi"),
              QStringLiteral("Farmers find thirteen Coptic codices of Gnostic and other texts in Upper Egypt.")),
        event(1947, QStringLiteral("Discovery of the Dead Sea Scrolls begins"), manuscripts,
              QStringLiteral("Qumran region"),
              QStringLiteral("Bedouin shepherds find the first scrolls in a cave near the Dead Sea.")),
        event(1962, QStringLiteral("Second Vatican Council"), councils, QStringLiteral("Vatican City"),
              QStringLiteral("The Catholic council met in four sessions from 1962 through 1965.")),
    };
}

QList<QVariantMap> map_records() {
    const QString council_place = QStringLiteral("Council");
    const QString biblical = QStringLiteral("Biblical");
    const QString early = QStringLiteral("Early Christianity");
    const QString manuscript = QStringLiteral("Manuscript");
    return {
        place(NICAEA_MODERN, 40.4297, 29.7217, council_place,
              QStringLiteral("City in Bithynia where the two councils conventionally numbered the first (325) and "
                             "the seventh (787) ecumenical councils met: the First and Second Councils of "
                             "Nicaea.")),
        place(QStringLiteral("Constantinople (Istanbul)"), 41.0082, 28.9784, council_place,
              QStringLiteral("Capital of the Eastern Roman Empire and seat of several councils.")),
        place(QStringLiteral("Ephesus"), 37.939, 27.341, council_place,
              QStringLiteral("Port city of Asia Minor, scene of Paul's ministry and of the council of 431.")),
        place(QStringLiteral("Chalcedon (Kad\u0131k\u00F6y)"), 40.9917, 29.0277, council_place,
              QStringLiteral("City across the Bosporus from Constantinople where the council of 451 met.")),
        place(QStringLiteral("Jerusalem"), 31.778, 35.235, biblical,
              QStringLiteral("City of the Temple, of the crucifixion and resurrection, and of the first "
                             "church.")),
        place(QStringLiteral("Antioch"), 36.2021, 36.1606, early,
              QStringLiteral("Syrian city where the disciples were first called Christians; see of Ignatius.")),
        place(QStringLiteral("Alexandria"), 31.2001, 29.9187, early,
              QStringLiteral("Egyptian centre of learning, home of Clement, Origen, Athanasius and Cyril.")),
        place(QStringLiteral("Rome"), 41.9028, 12.4964, early,
              QStringLiteral("Imperial capital, place of the martyrdoms of Peter and Paul.")),
        place(QStringLiteral("Carthage"), 36.8528, 10.3233, early,
              QStringLiteral("North African city of Tertullian, Cyprian and many councils.")),
        place(QStringLiteral("Smyrna (\u0130zmir)"), 38.4192, 27.1287, early,
              QStringLiteral("City of Asia Minor whose bishop Polycarp was martyred there.")),
        place(QStringLiteral("Lyons (Lugdunum)"), 45.764, 4.8357, early,
              QStringLiteral("Gallic city of the martyrs of 177 and of Irenaeus.")),
        place(QStringLiteral("Hippo Regius (Annaba)"), 36.8825, 7.7508, early,
              QStringLiteral("North African port where Augustine was bishop from 395 to 430.")),
        place(QStringLiteral("Caesarea in Cappadocia (Kayseri)"), 38.7312, 35.4787, early,
              QStringLiteral("See of Basil the Great.")),
        place(QStringLiteral("Caesarea Maritima"), 32.5, 34.8917, early,
              QStringLiteral("Coastal city of Origen's school and of Eusebius's library.")),
        place(QStringLiteral("Milan"), 45.4642, 9.19, early,
              QStringLiteral("Imperial residence, see of Ambrose and place of Augustine's baptism.")),
        place(QStringLiteral("Damascus"), 33.5138, 36.2765, early,
              QStringLiteral("Syrian city of Paul's conversion and home of John of Damascus.")),
        place(QStringLiteral("Bethlehem"), 31.7054, 35.2024, biblical,
              QStringLiteral("Town of Jesus' birth, where Jerome later translated the Scriptures.")),
        place(QStringLiteral("Patmos"), 37.309, 26.547, biblical,
              QStringLiteral("Aegean island where John received the Revelation.")),
        place(QStringLiteral("Thessalonica (Thessaloniki)"), 40.6401, 22.9444, early,
              QStringLiteral("Macedonian city of Paul's letters and of the edict of 380.")),
        place(QStringLiteral("Corinth"), 37.9386, 22.9322, biblical,
              QStringLiteral("Greek city of Paul's letters and of First Clement's addressees.")),
        place(QStringLiteral("Mount Athos"), 40.1573, 24.326, QStringLiteral("Medieval Christianity"),
              QStringLiteral("Monastic peninsula and centre of hesychast spirituality.")),
        place(QStringLiteral("Mount Sinai (St. Catherine's)"), 28.5562, 33.9755, manuscript,
              QStringLiteral("Monastery where Codex Sinaiticus was found in the nineteenth century.")),
        place(QStringLiteral("Wittenberg"), 51.866, 12.644, QStringLiteral("Reformation"),
              QStringLiteral("Saxon university town of Luther and Melanchthon.")),
        place(QStringLiteral("Qumran"), 31.741, 35.458, manuscript,
              QStringLiteral("Site near the Dead Sea whose caves held the Dead Sea Scrolls.")),
        place(QStringLiteral("Nag Hammadi"), 26.052, 32.241, manuscript,
              QStringLiteral("Upper Egyptian town near which the Nag Hammadi codices were found in 1945.")),
    };
}

QString welcome_note_body() {
    return QStringLiteral(
               "# Welcome to the starter library\n\n"
               "This removable workspace shows how Quorel Library connects sources and research: a Bible, "
               "library documents, reference records, notes, quotations and a research project.\n\n"
               "## Begin here\n\n"
               "0. Press Ctrl+K and type guide to open the user guide.\n"
               "1. Open the Bible at John 1:1, then try Wisdom 7:26 or Sirach 1:1.\n"
               "2. Search the public-domain library; its documents install in the background on the first "
               "start.\n"
               "3. Follow the wiki link [[First Council of ") +
           NICAEA +
           QStringLiteral(
               "]] and look the council up in the Councils, Timeline and Maps pages.\n"
               "4. Open Study Tools and Lexicon.\n"
               "5. Create quotations only from text you have verified in its context.\n\n"
               "The World English Bible is a public-domain text from its publisher, eBible.org, converted "
               "from its SWORD module, and every starter volume names its translator, source and licence in "
               "its library record.\n");
}

}  // namespace starter_seeds

QList<qint64> seed_fathers(Database& database) {
    return create_all(database, QStringLiteral("fathers"), starter_seeds::fathers_records());
}

QList<qint64> seed_councils(Database& database) {
    return create_all(database, QStringLiteral("council"), starter_seeds::council_records());
}

QList<qint64> seed_timeline(Database& database) {
    return create_all(database, QStringLiteral("timeline"), starter_seeds::timeline_records());
}

QList<qint64> seed_maps(Database& database) {
    return create_all(database, QStringLiteral("map"), starter_seeds::map_records());
}

ResearchSeedIds seed_research(Database& database, std::optional<qint64> document_id) {
    return database.connect([&](Connection& c) {
        ResearchSeedIds ids;
        const QString note_title = QStringLiteral("Welcome to Quorel Library");
        const QString note_tags = QStringLiteral("starter library, workflow");
        const QString body = starter_seeds::welcome_note_body();
        const qint64 note_id =
            c.execute(QStringLiteral("INSERT INTO notes (title, body, tags, pinned) VALUES (?, ?, ?, 1)"),
                      {note_title, body, note_tags});
        c.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                                 "location) VALUES ('note', ?, ?, NULL, ?, ?, NULL)"),
                  {note_id, note_title, body, note_tags});
        ids.notes.append(note_id);

        const QString project_title = QStringLiteral("The Council of ") + starter_seeds::NICAEA +
                                      QStringLiteral(" \u2014 Starter Research Project");
        const QString project_tags = starter_seeds::NICAEA + QStringLiteral(", Christology, starter library");
        const qint64 project_id = c.execute(
            QStringLiteral("INSERT INTO projects (title, description, status, tags, outline, bibliography) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {project_title,
             QStringLiteral("A removable example showing how to organize primary sources, council metadata, "
                            "notes, and quotations."),
             QStringLiteral("Researching"), project_tags,
             QStringLiteral("1. Historical setting\n2. Primary sources\n3. Creed and terminology\n4. Reception "
                            "history\n5. Bibliography"),
             QStringLiteral("Schaff and Wace, NPNF2-14; The Writings of the Apostolic Fathers; World English "
                            "Bible.")});
        c.execute(QStringLiteral("INSERT INTO search_index (entity_type, entity_id, title, author, body, tags, "
                                 "location) VALUES ('project', ?, ?, NULL, ?, ?, NULL)"),
                  {project_id, project_title, QStringLiteral("Organize primary sources and reception history."),
                   project_tags});
        ids.projects.append(project_id);

        ids.citations.append(c.execute(
            QStringLiteral("INSERT INTO citations (author, work_title, editor, translator, publisher, "
                           "publication_year, url, access_date, notes, document_id) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Clement I et al."), QStringLiteral("The Writings of the Apostolic Fathers"),
             QStringLiteral("Alexander Roberts and James Donaldson"),
             QStringLiteral("Alexander Roberts, James Donaldson, and F. Crombie"),
             QStringLiteral("T. & T. Clark / Project Gutenberg"), QStringLiteral("1870 / 2025 digital edition"),
             APOSTOLIC_FATHERS_URL, QStringLiteral("2026-07-21"),
             QStringLiteral("Public-domain US edition; Project Gutenberg eBook 77576."), optional_id(document_id)}));

        // The note claims verification against the bundled volume only when that volume is in the library.
        const QString quotation_notes =
            document_id ? QStringLiteral(
                              "Exact wording verified in the bundled 1870 public-domain translation. "
                              "Continue in the source for context.")
                        : QStringLiteral(
                              "Exact wording of the 1870 public-domain translation (Project Gutenberg "
                              "eBook 77576), which is not bundled with this installation. Continue in "
                              "the source for context.");
        ids.quotations.append(c.execute(
            QStringLiteral("INSERT INTO quotations (quotation_type, exact_text, author, work, page_section, "
                           "document_id, verification_status, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Exact quotation"),
             QStringLiteral("Let us look stedfastly to the blood of Christ, and see how precious that blood is to "
                            "God,"),
             QStringLiteral("Clement of Rome (traditional attribution)"),
             QStringLiteral("First Epistle of Clement to the Corinthians"), QStringLiteral("Chapter VII"),
             optional_id(document_id), QStringLiteral("Verified in source"), quotation_notes}));
        return ids;
    });
}

}  // namespace quorel
