// placeholder translation unit until the ECC200 code lands
namespace ecc200 {}
