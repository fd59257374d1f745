/*
 * Supplies the fixed word lists and code builders that the demo generator draws from: cities,
 * first names, surnames, streets, shop kinds and ten article families whose variants come from
 * crossing two attribute lists. Each list lives in a function-local static that is built once on
 * first call and returned by reference, so callers may keep the reference for the whole run. The
 * builders turn a Random draw or a plain number into formatted identifiers with their check
 * characters: a VAT number, a fiscal code and an EAN-13 code, next to fit and slug for shaping
 * text. Only vatNumber draws from a Random, so for a given seed the output depends on the order in
 * which callers draw.
 */
#include "DemoVocabulary.h"

#include "DemoRandom.h"

#include <algorithm>

namespace vocabulary {

namespace {

// Every combination of a first and a second attribute, ids and descriptions joined.
std::vector<VariantOption> combine(const std::vector<VariantOption>& first, const std::vector<VariantOption>& second)
{
    // Entries follow the first list's order, each followed by every entry of the second, so the
    // result holds first.size() × second.size() entries.
    std::vector<VariantOption> result;
    for (const VariantOption& a : first) {
        for (const VariantOption& b : second) {
            // A second attribute with an empty description adds only its id: {"6", "Misura 6 mm"}
            // with {"", ""} stays {"6", "Misura 6 mm"}, while with {"P", "Pro"} it becomes {"6P",
            // "Misura 6 mm Pro"}.
            const QString description = b.description.isEmpty() ? a.description : a.description + u' ' + b.description;
            result.push_back({a.id + b.id, description});
        }
    }
    return result;
}

// The order of the push_backs is the order of families(), so reordering or inserting a family
// changes what Random::pick returns from that list for the same draw, and with it the demo rows
// for the same seed.
std::vector<ArticleFamily> makeFamilies()
{
    std::vector<ArticleFamily> result;
    // Each entry is built positionally, so its values must stay in the order ArticleFamily
    // declares its fields; 12 sizes crossed with 3 finishes give this family 36 variants.
    result.push_back({
        "VIT",
        "VITERIA",
        {"Vite truciolare testa svasata", "Vite autofilettante TC", "Vite per legno testa piana",
         "Bullone testa esagonale", "Vite per cartongesso", "Tassello in nylon", "Tassello ad espansione",
         "Rivetto a strappo", "Barra filettata", "Vite autoperforante"},
        {"Pro", "Eco", "Maxi", "conf. officina"},
        {"CF", "CF", "PZ"},
        {1, 5, 10},
        2.5,
        28.0,
        combine({{"3X16", QStringLiteral("Ø 3 x 16 mm")},
                 {"3X20", QStringLiteral("Ø 3 x 20 mm")},
                 {"3.5X25", QStringLiteral("Ø 3,5 x 25 mm")},
                 {"3.5X30", QStringLiteral("Ø 3,5 x 30 mm")},
                 {"4X30", QStringLiteral("Ø 4 x 30 mm")},
                 {"4X40", QStringLiteral("Ø 4 x 40 mm")},
                 {"4X50", QStringLiteral("Ø 4 x 50 mm")},
                 {"5X50", QStringLiteral("Ø 5 x 50 mm")},
                 {"5X70", QStringLiteral("Ø 5 x 70 mm")},
                 {"6X60", QStringLiteral("Ø 6 x 60 mm")},
                 {"6X80", QStringLiteral("Ø 6 x 80 mm")},
                 {"8X100", QStringLiteral("Ø 8 x 100 mm")}},
                {{"Z", "zincata"}, {"I", "inox"}, {"B", "brunita"}}),
    });
    // Crossing 12 sizes with a blank and a P suffix gives 24 variants, where each bare size comes
    // before its P twin.
    result.push_back({
        "UTE",
        "UTENSILI",
        {"Chiave combinata", "Chiave a bussola", "Cacciavite a taglio", "Cacciavite a croce", "Pinza universale",
         "Tronchese laterale", "Martello da carpentiere", "Punta per metallo HSS", "Punta per muro SDS",
         "Metro a nastro", "Livella a bolla", "Cutter professionale", "Seghetto per ferro"},
        {"Pro", "Basic", "Top", "Officina"},
        {"PZ"},
        {1, 1, 5, 10},
        3.0,
        95.0,
        combine({{"6", "Misura 6 mm"},
                 {"8", "Misura 8 mm"},
                 {"10", "Misura 10 mm"},
                 {"12", "Misura 12 mm"},
                 {"13", "Misura 13 mm"},
                 {"14", "Misura 14 mm"},
                 {"16", "Misura 16 mm"},
                 {"17", "Misura 17 mm"},
                 {"19", "Misura 19 mm"},
                 {"22", "Misura 22 mm"},
                 {"24", "Misura 24 mm"},
                 {"27", "Misura 27 mm"}},
                {{"", ""}, {"P", "Pro"}}),
    });
    // 6 wattages by 3 colour temperatures give 18 variants.
    result.push_back({
        "ELE",
        "ELETTRICO",
        {"Lampadina LED E27", "Lampadina LED E14", "Faretto LED GU10", "Tubo LED T8", "Plafoniera LED stagna",
         "Striscia LED adesiva", "Torcia LED ricaricabile", "Proiettore LED da esterno"},
        {"Lumen+", "Eco", "Smart"},
        {"PZ", "PZ", "CF"},
        {1, 2, 10},
        1.8,
        48.0,
        combine({{"4W", "4 W"}, {"6W", "6 W"}, {"9W", "9 W"}, {"12W", "12 W"}, {"15W", "15 W"}, {"18W", "18 W"}},
                {{"2700K", "luce calda"}, {"4000K", "luce naturale"}, {"6500K", "luce fredda"}}),
    });
    // 12 colours by 2 can sizes give 24 variants.
    result.push_back({
        "VER",
        "VERNICI",
        {"Smalto sintetico lucido", QStringLiteral("Smalto all'acqua satinato"), "Idropittura traspirante",
         "Impregnante per legno", "Antiruggine al fosfato", "Vernice spray acrilica", "Fondo fissativo murale",
         "Flatting per esterni"},
        {"Colorex", "Pro", "Casa"},
        {"LT", "PZ"},
        {1, 6, 12},
        6.5,
        64.0,
        combine({{"BIA", "Bianco"},
                 {"NER", "Nero"},
                 {"ROS", "Rosso"},
                 {"VER", "Verde"},
                 {"BLU", "Blu"},
                 {"GIA", "Giallo"},
                 {"GRI", "Grigio"},
                 {"MAR", "Marrone"},
                 {"AVO", "Avorio"},
                 {"NOC", "Noce"},
                 {"TEK", "Teak"},
                 {"TRA", "Trasparente"}},
                {{"075", "0,75 l"}, {"250", "2,5 l"}}),
    });
    // 6 lengths by 3 diameters give 18 variants; each id joins length and diameter, as in 15M12.
    result.push_back({
        "GIA",
        "GIARDINO",
        {"Tubo da giardino retinato", "Tubo estensibile", "Tubo antitorsione", "Tubo da irrigazione", "Tubo per pompa"},
        {"Verdeblu", "Garden", "Pro"},
        {"PZ"},
        {1, 1, 4},
        9.0,
        79.0,
        combine(
            {{"15M", "15 m"}, {"20M", "20 m"}, {"25M", "25 m"}, {"30M", "30 m"}, {"50M", "50 m"}, {"100M", "100 m"}},
            {{"12", QStringLiteral("Ø 1/2\"")}, {"58", QStringLiteral("Ø 5/8\"")}, {"34", QStringLiteral("Ø 3/4\"")}}),
    });
    // 7 thread sizes by 3 ends give 21 variants, and ids like 114MF join both parts with no
    // separator.
    result.push_back({
        "IDR",
        "IDRAULICA",
        {"Raccordo a gomito ottone", "Manicotto in ottone", "Valvola a sfera", "Rubinetto portagomma",
         "Raccordo a T ottone", "Nipplo di riduzione", "Tappo filettato", "Bocchettone a tre pezzi"},
        {"Idrotec", "Pro"},
        {"PZ", "PZ", "CF"},
        {1, 10, 25},
        1.2,
        38.0,
        combine({{"38", "3/8\""},
                 {"12", "1/2\""},
                 {"34", "3/4\""},
                 {"1", "1\""},
                 {"114", "1 1/4\""},
                 {"112", "1 1/2\""},
                 {"2", "2\""}},
                {{"F", "femmina"}, {"M", "maschio"}, {"MF", "maschio-femmina"}}),
    });
    // 6 sizes by 3 colours give 18 variants.
    result.push_back({
        "SIC",
        "SICUREZZA",
        {"Guanti da lavoro in nitrile", "Guanti antitaglio", "Tuta da lavoro", QStringLiteral("Gilet alta visibilità"),
         "Giacca da lavoro imbottita", "Pantalone multitasche", "Felpa da lavoro"},
        {"Safetex", "Work", "Pro"},
        {"PZ", "PAI"},
        {1, 6, 12},
        2.9,
        59.0,
        combine({{"S", "Taglia S"},
                 {"M", "Taglia M"},
                 {"L", "Taglia L"},
                 {"XL", "Taglia XL"},
                 {"XXL", "Taglia XXL"},
                 {"3XL", "Taglia 3XL"}},
                {{"G", "grigio"}, {"B", "blu"}, {"N", "nero"}}),
    });
    // 8 colours by 2 sizes give 16 variants, the fewest of any family, which makes this family set
    // the value largestVariantCount returns.
    result.push_back({
        "CAS",
        "CASALINGHI",
        {"Secchio con strizzatore", "Contenitore ermetico", "Cestino portarifiuti", "Pattumiera a pedale",
         "Bacinella rettangolare", "Portaoggetti impilabile", "Scatola con coperchio", "Vaso da interno"},
        {"Casaviva", "Home", "Eco"},
        {"PZ"},
        {1, 6, 12},
        1.9,
        35.0,
        combine({{"BIA", "Bianco"},
                 {"NER", "Nero"},
                 {"ROS", "Rosso"},
                 {"BLU", "Blu"},
                 {"VER", "Verde"},
                 {"GRI", "Grigio"},
                 {"ANT", "Antracite"},
                 {"TOR", "Tortora"}},
                {{"P", "piccolo"}, {"G", "grande"}}),
    });
    // 6 colours by 3 volumes give 18 variants.
    result.push_back({
        "COL",
        "COLLANTI",
        {"Silicone acetico", "Silicone neutro", "Sigillante acrilico", "Adesivo di montaggio",
         "Sigillante poliuretanico", "Silicone sanitario antimuffa", "Mastice per vetri"},
        {"Sigilplus", "Pro", "Extra"},
        {"PZ", "CF"},
        {1, 12, 24},
        2.2,
        19.0,
        combine({{"TRA", "Trasparente"},
                 {"BIA", "Bianco"},
                 {"NER", "Nero"},
                 {"GRI", "Grigio"},
                 {"MAR", "Marrone"},
                 {"BEI", "Beige"}},
                {{"280", "280 ml"}, {"300", "300 ml"}, {"750", "750 ml"}}),
    });
    // 5 finishes by 4 sizes give 20 variants.
    result.push_back({
        "FER",
        "FERRAMENTA",
        {"Cerniera per mobili", "Maniglia per porta", "Serratura da infilare", "Lucchetto in ottone",
         "Cilindro europeo", "Chiavistello a leva", "Staffa angolare", "Catena zincata", "Gancio a S",
         "Piedino regolabile"},
        {"Ferrotec", "Pro", "Securit"},
        {"PZ", "PZ", "CF", "MT"},
        {1, 2, 10},
        1.5,
        72.0,
        combine(
            {{"OTT", "Ottone"}, {"CRO", "Cromato"}, {"NIK", "Nichel satinato"}, {"BRU", "Brunito"}, {"ZIN", "Zincato"}},
            {{"30", "30 mm"}, {"40", "40 mm"}, {"50", "50 mm"}, {"60", "60 mm"}}),
    });
    return result;
}

// Gives the value of a fiscal-code character at an even index, as fiscalCode uses it. A digit
// indexes the table by its value and a letter by its offset from A, so '0' and 'A' share an entry.
// The character must be a digit or an uppercase A to Z, since anything else indexes outside the 26
// entries.
int oddValue(QChar c)
{
    static const int values[] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    const int index = c.isDigit() ? c.digitValue() : c.unicode() - 'A';
    return values[index];
}

int evenValue(QChar c)
{
    // A digit counts as its value and a letter as its offset from A, so '3' and 'D' both give 3.
    return c.isDigit() ? c.digitValue() : c.unicode() - 'A';
}

QString lettersOf(const QString& text)
{
    QString result;
    // Upper-cases first and keeps only plain A to Z, so spaces, apostrophes and accented letters
    // are dropped: "D'Angelo" gives "DANGELO" and "Nicolò" gives "NICOL".
    for (QChar c : text.toUpper()) {
        if (c >= u'A' && c <= u'Z')
            result.append(c);
    }
    return result;
}

QString consonantsOf(const QString& letters)
{
    QString result;
    for (QChar c : letters) {
        if (!QStringLiteral("AEIOU").contains(c))
            result.append(c);
    }
    return result;
}

QString vowelsOf(const QString& letters)
{
    QString result;
    for (QChar c : letters) {
        if (QStringLiteral("AEIOU").contains(c))
            result.append(c);
    }
    return result;
}

QString surnamePart(const QString& surname)
{
    const QString letters = lettersOf(surname);
    // Consonants come first, then vowels, then X padding, and the first three are kept: "Rossi"
    // gives "RSS", "Neri" has only two consonants and gives "NRE", and a name with fewer than
    // three letters is filled with X.
    return (consonantsOf(letters) + vowelsOf(letters) + QStringLiteral("XXX")).left(3);
}

QString firstNamePart(const QString& firstName)
{
    const QString letters = lettersOf(firstName);
    const QString consonants = consonantsOf(letters);
    // With four or more consonants the first, third and fourth are taken, so "Francesco" (FRNCSC)
    // gives "FNC" and "Niccolò" (NCCL) gives "NCL". With fewer it falls back to the surname rule,
    // so "Marco" gives "MRC".
    if (consonants.size() >= 4)
        return QString(consonants[0]) + consonants[2] + consonants[3];
    return (consonants + vowelsOf(letters) + QStringLiteral("XXX")).left(3);
}

} // namespace

// Each entry lists a city name, a postal code, a two-letter province, a dialling prefix, a
// four-character code and a country code. The last two entries differ from the rest in country, in
// the length of the postal code and, for Lugano, in a prefix that carries a + sign.
const std::vector<City>& cities()
{
    // Built once on first call; C++ makes that first initialisation happen only once even when
    // several threads call.
    static const std::vector<City> list = {
        {"Milano", "20121", "MI", "02", "F205", "IT"},
        {"Roma", "00184", "RM", "06", "H501", "IT"},
        {"Torino", "10121", "TO", "011", "L219", "IT"},
        {"Napoli", "80133", "NA", "081", "F839", "IT"},
        {"Bologna", "40121", "BO", "051", "A944", "IT"},
        {"Firenze", "50123", "FI", "055", "D612", "IT"},
        {"Genova", "16121", "GE", "010", "D969", "IT"},
        {"Venezia", "30121", "VE", "041", "L736", "IT"},
        {"Verona", "37121", "VR", "045", "L781", "IT"},
        {"Padova", "35122", "PD", "049", "G224", "IT"},
        {"Brescia", "25121", "BS", "030", "B157", "IT"},
        {"Bergamo", "24121", "BG", "035", "A794", "IT"},
        {"Como", "22100", "CO", "031", "C933", "IT"},
        {"Varese", "21100", "VA", "0332", "L682", "IT"},
        {"Monza", "20900", "MB", "039", "F704", "IT"},
        {"Modena", "41121", "MO", "059", "F257", "IT"},
        {"Parma", "43121", "PR", "0521", "G337", "IT"},
        {"Reggio Emilia", "42121", "RE", "0522", "H223", "IT"},
        {"Piacenza", "29121", "PC", "0523", "G535", "IT"},
        {"Vicenza", "36100", "VI", "0444", "L840", "IT"},
        {"Treviso", "31100", "TV", "0422", "L407", "IT"},
        {"Trento", "38122", "TN", "0461", "L378", "IT"},
        {"Bolzano", "39100", "BZ", "0471", "A952", "IT"},
        {"Udine", "33100", "UD", "0432", "L483", "IT"},
        {"Trieste", "34121", "TS", "040", "L424", "IT"},
        {"Pisa", "56125", "PI", "050", "G702", "IT"},
        {"Livorno", "57123", "LI", "0586", "E625", "IT"},
        {"Lucca", "55100", "LU", "0583", "E715", "IT"},
        {"Perugia", "06121", "PG", "075", "G478", "IT"},
        {"Ancona", "60121", "AN", "071", "A271", "IT"},
        {"Pescara", "65121", "PE", "085", "G482", "IT"},
        {"Bari", "70121", "BA", "080", "A662", "IT"},
        {"Lecce", "73100", "LE", "0832", "E506", "IT"},
        {"Palermo", "90133", "PA", "091", "G273", "IT"},
        {"Catania", "95131", "CT", "095", "C351", "IT"},
        {"Cagliari", "09124", "CA", "070", "B354", "IT"},
        {"Cremona", "26100", "CR", "0372", "D150", "IT"},
        {"Mantova", "46100", "MN", "0376", "E897", "IT"},
        {"Novara", "28100", "NO", "0321", "F952", "IT"},
        {"Alessandria", "15121", "AL", "0131", "A182", "IT"},
        {"Rimini", "47921", "RN", "0541", "H294", "IT"},
        {"Ferrara", "44121", "FE", "0532", "D548", "IT"},
        {QStringLiteral("Forlì"), "47121", "FC", "0543", "D704", "IT"},
        {"Lecco", "23900", "LC", "0341", "E507", "IT"},
        {"San Marino", "47890", "SM", "0549", "Z130", "SM"},
        {"Lugano", "6900", "TI", "+41 91", "Z133", "CH"},
    };
    return list;
}

const QStringList& maleNames()
{
    // Niccolò carries an accent, which lettersOf drops and slug folds to its base letter.
    static const QStringList list = {"Marco",      "Luca",
                                     "Giuseppe",   "Giovanni",
                                     "Andrea",     "Francesco",
                                     "Alessandro", "Matteo",
                                     "Stefano",    "Paolo",
                                     "Roberto",    "Davide",
                                     "Simone",     "Fabio",
                                     "Massimo",    "Antonio",
                                     "Mario",      "Sergio",
                                     "Claudio",    "Enrico",
                                     "Riccardo",   "Lorenzo",
                                     "Nicola",     "Pietro",
                                     "Daniele",    QStringLiteral("Niccolò")};
    return list;
}

const QStringList& femaleNames()
{
    static const QStringList list = {"Giulia",  "Francesca", "Chiara", "Sara",      "Laura",    "Elena",   "Anna",
                                     "Maria",   "Paola",     "Silvia", "Valentina", "Federica", "Martina", "Alessandra",
                                     "Roberta", "Cristina",  "Monica", "Elisa",     "Barbara",  "Simona"};
    return list;
}

const QStringList& surnames()
{
    // Entries with a space, an apostrophe or an accent (De Luca, D'Angelo, Nicolò) reach the
    // letter filtering in lettersOf and the folding in slug.
    static const QStringList list = {"Rossi",
                                     "Russo",
                                     "Ferrari",
                                     "Esposito",
                                     "Bianchi",
                                     "Romano",
                                     "Colombo",
                                     "Ricci",
                                     "Marino",
                                     "Greco",
                                     "Bruno",
                                     "Gallo",
                                     "Conti",
                                     "De Luca",
                                     "Mancini",
                                     "Costa",
                                     "Giordano",
                                     "Rizzo",
                                     "Lombardi",
                                     "Moretti",
                                     "Barbieri",
                                     "Fontana",
                                     "Santoro",
                                     "Mariani",
                                     "Rinaldi",
                                     "Caruso",
                                     "Galli",
                                     "Martini",
                                     "Leone",
                                     "Longo",
                                     "Gentile",
                                     "Martinelli",
                                     "Vitale",
                                     "Serra",
                                     "Coppola",
                                     "De Santis",
                                     QStringLiteral("D'Angelo"),
                                     "Marchetti",
                                     "Parisi",
                                     "Villa",
                                     "Conte",
                                     "Ferraro",
                                     "Ferri",
                                     "Fabbri",
                                     "Marini",
                                     "Grasso",
                                     "Valentini",
                                     "Messina",
                                     "Sala",
                                     "Gatti",
                                     "Pellegrini",
                                     "Palumbo",
                                     "Sanna",
                                     "Farina",
                                     "Rizzi",
                                     "Monti",
                                     "Cattaneo",
                                     "Morelli",
                                     "Amato",
                                     "Silvestri",
                                     "Mazza",
                                     "Testa",
                                     "Carbone",
                                     "Giuliani",
                                     "Benedetti",
                                     "Barone",
                                     "Caputo",
                                     "Montanari",
                                     "Guerra",
                                     "Palmieri",
                                     "Bernardi",
                                     "Fiore",
                                     "De Rosa",
                                     "Bellini",
                                     "Basile",
                                     "Riva",
                                     "Donati",
                                     "Piras",
                                     "Battaglia",
                                     "Sartori",
                                     "Neri",
                                     "Milani",
                                     "Pagano",
                                     "Orlando",
                                     QStringLiteral("D'Amico"),
                                     "Negri",
                                     QStringLiteral("Nicolò"),
                                     "Zanetti",
                                     "Brambilla",
                                     "Bertolini"};
    return list;
}

const QStringList& streets()
{
    static const QStringList list = {"Via Roma",
                                     "Via Garibaldi",
                                     "Via Mazzini",
                                     "Via Cavour",
                                     "Corso Italia",
                                     "Via Dante",
                                     "Via Verdi",
                                     "Viale Europa",
                                     "Via Matteotti",
                                     "Piazza della Repubblica",
                                     "Via Vittorio Veneto",
                                     "Via XX Settembre",
                                     "Via Marconi",
                                     QStringLiteral("Via dell'Industria"),
                                     QStringLiteral("Via dell'Artigianato"),
                                     "Via Nazionale",
                                     "Via Manzoni",
                                     "Via Leopardi",
                                     "Via Carducci",
                                     "Via San Francesco",
                                     "Via Aldo Moro",
                                     "Via Gramsci",
                                     "Via Colombo",
                                     "Viale Trieste",
                                     "Via Piave",
                                     "Via IV Novembre",
                                     "Via dei Mille",
                                     "Via Torino",
                                     "Via Milano",
                                     QStringLiteral("Via Nicolò Tommaseo")};
    return list;
}

const QStringList& shopKinds()
{
    static const QStringList list = {"Ferramenta",       "Colorificio", "Emporio",     "Casalinghi",
                                     "Edilizia",         "Brico",       "Utensileria", "Termoidraulica",
                                     "Elettroforniture", "Garden",      "Agraria",     "Forniture"};
    return list;
}

const std::vector<ArticleFamily>& families()
{
    // makeFamilies runs only on the first call, so the combine products are built once per run.
    static const std::vector<ArticleFamily> list = makeFamilies();
    return list;
}

int largestVariantCount()
{
    // Returns the size of the shortest variant list, not the longest: the largest count that every
    // family can supply, which is 16 with the families above. front() needs at least one family.
    static const int count = [] {
        std::size_t smallest = families().front().variants.size();
        for (const ArticleFamily& family : families())
            smallest = std::min(smallest, family.variants.size());
        return static_cast<int>(smallest);
    }();
    return count;
}

QString fit(const QString& text, int length)
{
    // Text that already fits is only trimmed, so the result never exceeds length characters.
    if (text.size() <= length)
        return text.trimmed();
    // Cut before the word that does not fit whole, unless that would leave almost nothing.
    const QString cut = text.left(length);
    const auto lastBlank = cut.lastIndexOf(u' ');
    // Indexing at length is in range here because the text is longer than length. A blank there
    // means the cut falls between words.
    const bool cutsWord = text[length] != u' ';
    // "Vite truciolare testa svasata" with length 20 cuts to "Vite truciolare test". Position 20
    // holds 'a', so a word is split, and the last blank at 15 lies past 10, giving "Vite
    // truciolare". When the last blank sits at or before the half, the hard cut is kept so that
    // little text is not lost.
    return (cutsWord && lastBlank > length / 2 ? cut.left(lastBlank) : cut).trimmed();
}

QString slug(const QString& text)
{
    QString result;
    // Lower-cases, keeps a to z and 0 to 9, and drops spaces and apostrophes, so "De Luca" gives
    // "deluca" and "D'Angelo" gives "dangelo".
    for (QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            result.append(c);
        else if (c.decompositionTag() == QChar::Canonical && c.decomposition().front().isLetter())
            result.append(c.decomposition().front());
    }
    return result;
}

QString vatNumber(Random& random)
{
    // Exactly two draws are taken, in this order: seven zero-padded digits, then a three-digit
    // part from 001 to 100. Changing either draw shifts every later draw on the same Random.
    QString digits = QStringLiteral("%1").arg(random.between(0, 9'999'999), 7, 10, QLatin1Char('0'));
    digits += QStringLiteral("%1").arg(random.between(1, 100), 3, 10, QLatin1Char('0'));
    int sum = 0;
    // Every digit at an odd index is doubled, with 9 subtracted when the result passes 9. For
    // "0000000001", only index 9 counts: 1 doubles to 2, so sum is 2 and the check digit is 8,
    // giving "00000000018".
    for (int i = 0; i < 10; ++i) {
        int digit = digits[i].digitValue();
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    // The outer % 10 turns a sum ending in 0 into check digit 0 instead of 10, so the result is
    // always 11 digits.
    return digits + QString::number((10 - sum % 10) % 10);
}

QString fiscalCode(const QString& surname, const QString& firstName, bool female, QDate birth,
                   const QString& cadastralCode)
{
    // One letter per month, read at month - 1, so birth must be a valid date; an invalid QDate has
    // month 0 and would index before the start.
    static const QString months = QStringLiteral("ABCDEHLMPRST");
    QString code = surnamePart(surname) + firstNamePart(firstName);
    // Two-digit year: 1980 gives "80".
    code += QStringLiteral("%1").arg(birth.year() % 100, 2, 10, QLatin1Char('0'));
    code += months[birth.month() - 1];
    // Female birthdays add 40 to the day, so the 5th gives "45" for a woman and "05" for a man.
    code += QStringLiteral("%1").arg(birth.day() + (female ? 40 : 0), 2, 10, QLatin1Char('0'));
    code += cadastralCode;
    // With a four-character cadastral code, the code is 15 characters here: "Rossi", "Francesco",
    // 5 March 1980, male and F205 give "RSSFNC80C05F205". Even indices use oddValue and odd
    // indices use evenValue.
    int sum = 0;
    for (int i = 0; i < code.size(); ++i)
        sum += i % 2 == 0 ? oddValue(code[i]) : evenValue(code[i]);
    // The check letter is A plus the sum modulo 26, so the result is always 16 characters.
    return code + QChar(u'A' + sum % 26);
}

QString ean13(std::uint64_t number)
{
    // An odd multiplier not divisible by 5 permutes the ten-digit numbers, so the codes look random
    // but stay unique.
    const std::uint64_t scrambled = (number * 7'919'317ULL + 1'234'567ULL) % 10'000'000'000ULL;
    // scrambled is below 10^10, so padding gives exactly ten digits and, with the 80 prefix,
    // twelve.
    const QString digits = QStringLiteral("80") + QStringLiteral("%1").arg(scrambled, 10, 10, QLatin1Char('0'));
    int sum = 0;
    // Digits at even indices weigh 1 and at odd indices 3. For number 0, scrambled is 1234567, the
    // digits are "800001234567" and the weighted sum is 68, so the check digit is 2 and the code
    // is "8000012345672".
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

} // namespace vocabulary
